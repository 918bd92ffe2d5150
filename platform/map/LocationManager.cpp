/*
 * Records location permission requests: only the always kind is counted, in a process-wide atomic
 * that tests read and reset; both kinds are logged.
 */
#include "LocationManager.h"

#include "Log.h"

#include <atomic>

namespace {
std::atomic<int> alwaysRequests{0};
}

void LocationManager::requestAlwaysAuthorization() {
    ++alwaysRequests;
    Log::info(QStringLiteral("location permission asked: always"));
}

void LocationManager::requestWhenInUseAuthorization() {
    Log::info(QStringLiteral("location permission asked: when in use"));
}

int LocationManager::alwaysAuthorizationRequests() { return alwaysRequests; }
void LocationManager::resetRequests() { alwaysRequests = 0; }
