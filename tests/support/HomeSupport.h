#pragma once
#include "AppHarness.h"
#include "IndexViewController.h"

#include <QString>

// Helpers for the home screen's tests.
namespace HomeSupport {

// The home tab's root screen.
IndexViewController* home(AppHarness& h);
// Leafs the first-start guide to its last page and taps its button, as a user does.
void passGuide(AppHarness& h);
// A Code 128 image of `data` made with zint in the test's temporary folder; its path.
QString code128Image(const QString& data);
// The same for a QR code holding `data` as UTF-8.
QString qrImage(const QString& data);

} // namespace HomeSupport
