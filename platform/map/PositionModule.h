#pragma once
#include <QString>
#include <QVariantMap>
#include <QtPlugin>
#include <functional>

class QObject;

// What the position module (libtorvask_position.so, Qt Positioning) offers the map for the
// user's location. Only this header is shared between the two.
class PositionModule {
public:
    virtual ~PositionModule() = default;
    // The system's position source (`name` empty: the default one; otherwise the Qt
    // Positioning source of that name, set up by `parameters`), made a child of `owner` so it
    // goes with it; nullptr when the system has none. Its fixes reach `position` as plain
    // latitude and longitude (NaN when a fix has no coordinate), its errors reach `error` as
    // the source's error number; both run on `owner`'s thread. Updates are not started.
    virtual QObject* createSource(QObject* owner, const QString& name, const QVariantMap& parameters,
                                  std::function<void(double latitude, double longitude)> position,
                                  std::function<void(int error)> error) = 0;
    // Starts or stops the updates of a source made by createSource.
    virtual void startUpdates(QObject* source) = 0;
    virtual void stopUpdates(QObject* source) = 0;
};

#define TorvaskPositionModule_iid "com.torvask.PositionModule/1"
Q_DECLARE_INTERFACE(PositionModule, TorvaskPositionModule_iid)
