#pragma once
#include <QString>

// The map platform's services: they need the API key before any map view or geographic
// search client is made.
class MapServices {
public:
    static void setApiKey(const QString& key);
    static QString apiKey();
};
