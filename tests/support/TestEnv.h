#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// The hermetic environment of one test process: a temporary home folder, a fixed time
// zone and locale, the offscreen platform, and a loopback address of its own.
namespace TestEnv {
void prepareProcess();   // before QApplication exists
void installListeners(); // after InitGoogleTest
QString homeDirectory();
void removeHome(); // after the last test: no sign-in record or history outlives the run
// A 127.x.y.z address for this process, so fixed ports (the tracking service's 7989)
// never clash between test processes running side by side.
QString loopbackAddress();
// Platform errors written during the current test; the test fails on any it did not expect.
QStringList platformErrors();
void expectPlatformErrors(bool expected);
// The default ceiling on a wait for something real (a loopback answer, a background job):
// it only bounds a hang, so it is generous enough for a loaded machine and a sanitized build.
constexpr int generousWaitMs = 60000;
// Pumps the event loop until `done` holds or `timeoutMs` of real time pass; true when done.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = generousWaitMs);
// Every console log line of the process so far (application and platform).
QStringList logLines();
void clearLog();

// Whether a shared library whose file name holds `name` is mapped into this process.
bool libraryMapped(const char* name);
// The app executable's dynamic section as `readelf -d` prints it (the libraries it links);
// empty when it could not be read.
QByteArray appDynamicSection();
} // namespace TestEnv

// While alive, platform errors are expected and do not fail the test.
struct ExpectPlatformError {
    ExpectPlatformError() { TestEnv::expectPlatformErrors(true); }
    ~ExpectPlatformError() { TestEnv::expectPlatformErrors(false); }
};
