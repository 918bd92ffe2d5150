#pragma once
#include <QString>

class Button;
class Label;
class View;

// A white row of the region screens: a caption on the left, the value label (named `name`)
// on the right with an arrow, and a button over the whole row (named `name` + "Btn") that
// opens the picker. Gives the button; `valueLabel` receives the value label.
Button* regionPickerRow(View* parent, double y, const QString& caption, Label** valueLabel,
                        const QString& name);
