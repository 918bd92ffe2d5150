#pragma once

// The system's location permission. There is no prompt here: a request is recorded, so
// that tests can tell it was made.
class LocationManager {
public:
    void requestAlwaysAuthorization();
    void requestWhenInUseAuthorization();
    static int alwaysAuthorizationRequests();
    static void resetRequests();
};
