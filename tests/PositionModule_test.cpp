// The position module (Qt Positioning) that gives maps the user's location. This machine has
// no position device: fixes come from an NMEA log that Qt's NMEA source replays. (Loading the
// module with a map, and a system without a source, are tested with the map.)
#include "MapTypes.h"
#include "ModuleLoader.h"
#include "PositionModule.h"
#include "TestEnv.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// One NMEA sentence with its checksum.
QByteArray sentence(const QByteArray& body) {
    char sum = 0;
    for (char c : body) sum ^= c;
    return "$" + body + "*" + QByteArray::number(uchar(sum), 16).toUpper().rightJustified(2, '0') + "\r\n";
}

} // namespace

// Fixes reach their user as plain latitude and longitude, south and west negative, and the
// source goes with the object it was made for.
TEST(PositionModule, DeliversASourcesFixesAsLatitudeAndLongitude) {
    auto* module =
        loadModule<PositionModule>(QStringLiteral("libtorvask_position.so"), QStringLiteral("position_module"));
    ASSERT_NE(module, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile log(dir.filePath("fixes.nmea"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(sentence("GPRMC,081836.00,A,3015.000,N,12009.600,E,0.0,0.0,141226,,,A"));
    log.write(sentence("GPRMC,081836.20,A,3351.600,S,07037.800,W,0.0,0.0,141226,,,A"));
    log.close();

    auto owner = std::make_unique<QObject>();
    QList<Coordinate2D> fixes;
    QList<int> errors;
    QPointer<QObject> source = module->createSource(
        owner.get(), QStringLiteral("nmea"),
        {{QStringLiteral("nmea.source"), QUrl::fromLocalFile(log.fileName()).toString()}},
        [&](double latitude, double longitude) { fixes.append({latitude, longitude}); },
        [&](int error) { errors.append(error); });
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->parent(), owner.get());
    EXPECT_TRUE(fixes.isEmpty()) << "nothing before the updates start";
    module->startUpdates(source);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return fixes.size() == 2; }));
    EXPECT_NEAR(fixes[0].latitude, 30.25, 1e-9);
    EXPECT_NEAR(fixes[0].longitude, 120.16, 1e-9);
    EXPECT_NEAR(fixes[1].latitude, -33.86, 1e-9);
    EXPECT_NEAR(fixes[1].longitude, -70.63, 1e-9);
    EXPECT_TRUE(errors.isEmpty());
    module->stopUpdates(source);
    owner.reset();
    EXPECT_TRUE(source.isNull());
}
