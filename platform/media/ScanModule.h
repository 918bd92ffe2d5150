#pragma once
#include "Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QtPlugin>
#include <functional>

class QObject;
class QVideoSink;

// One decoded bar code: zbar's name of its symbology ("CODE-128") and its data as decoded.
struct BarcodeSymbol {
    QString typeName;
    QByteArray data;
};

// Which scan of a frame found its symbols: the scan-frame area first, the whole crop after it.
enum class BarcodeDecodePass { None, ScanArea, WholeCrop };

// How zbar scans a frame: symbology settings applied in order over zbar's defaults, and
// the part of the frame scanned, normalised to 0..1.
struct BarcodeScanSettings {
    struct Config {
        int symbology = 0; // zbar_symbol_type_t; 0 = every symbology
        int config = 0;    // zbar_config_t
        int value = 0;
    };
    QList<Config> configs;
    Rect crop{0, 0, 1, 1};
    // Where the code is expected, normalised to the frame like the crop. When not empty,
    // this part of the crop is scanned first and the whole crop only when nothing is found
    // there: a code held in the frame decodes in a fraction of the time, one elsewhere is
    // still found.
    Rect scanArea{0, 0, 0, 0};
};

// What the scan module (libtorvask_scan.so: the camera through Qt Multimedia, decoding with
// zbar) offers the bar-code reader. Only this header is shared between the two.
class ScanModule {
public:
    virtual ~ScanModule() = default;
    // Decodes an image under these settings; usable from any thread. Settings zbar refuses
    // are told to `log`.
    virtual QList<BarcodeSymbol> decode(const QImage& image, const BarcodeScanSettings& settings,
                                        BarcodeDecodePass* foundBy, std::function<void(const QString&)> log) = 0;
    // A sink (child of `context`) whose frames reach `frame` as images on `context`'s thread.
    virtual QVideoSink* createVideoSink(QObject* context, std::function<void(const QImage&)> frame) = 0;
    virtual bool hasCamera() = 0;
    // Starts the system's camera into `sink`. The returned object (a child of `context`) is
    // the running camera: deleting it stops it. `failed` gets the camera's error text.
    virtual QObject* startCamera(QVideoSink* sink, QObject* context, std::function<void(const QString&)> failed) = 0;
};

#define TorvaskScanModule_iid "com.torvask.ScanModule/1"
Q_DECLARE_INTERFACE(ScanModule, TorvaskScanModule_iid)
