/*
 * Stores and returns the map API key in one static string.
 */
#include "MapServices.h"

namespace {
QString& key() {
    static QString k;
    return k;
}
} // namespace

void MapServices::setApiKey(const QString& k) { key() = k; }
QString MapServices::apiKey() { return key(); }
