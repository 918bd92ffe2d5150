// The user's location from the system's position source (Qt Positioning), as a module that
// the map loads when it first shows the user's location.
#include "PositionModule.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QObject>

class PositionPlugin : public QObject, public PositionModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TorvaskPositionModule_iid)
    Q_INTERFACES(PositionModule)
public:
    QObject* createSource(QObject* owner, const QString& name, const QVariantMap& parameters,
                          std::function<void(double, double)> position, std::function<void(int)> error) override {
        QGeoPositionInfoSource* source = name.isEmpty()
                                             ? QGeoPositionInfoSource::createDefaultSource(parameters, owner)
                                             : QGeoPositionInfoSource::createSource(name, parameters, owner);
        if (!source) return nullptr;
        // The source is the context: its fixes stop with it, and it goes with its owner.
        connect(source, &QGeoPositionInfoSource::positionUpdated, source,
                [position = std::move(position)](const QGeoPositionInfo& info) {
                    if (position) position(info.coordinate().latitude(), info.coordinate().longitude());
                });
        connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                [error = std::move(error)](QGeoPositionInfoSource::Error e) {
                    if (error) error(int(e));
                });
        return source;
    }

    void startUpdates(QObject* source) override {
        if (auto* s = qobject_cast<QGeoPositionInfoSource*>(source)) s->startUpdates();
    }

    void stopUpdates(QObject* source) override {
        if (auto* s = qobject_cast<QGeoPositionInfoSource*>(source)) s->stopUpdates();
    }
};

#include "PositionPlugin.moc"
