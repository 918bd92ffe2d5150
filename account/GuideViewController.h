#pragma once
#include "BaseNavBarViewController.h"

#include <QStringList>

class ScrollView;

// The guide pages on demand: the four guide pictures of the first start, side by side in
// a scroll view that pages through them. The picture set follows the screen height taken
// at launch (the 3.5-inch screen has its own).
class GuideViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;

    // The guide pictures for a screen `height` points high, in page order.
    static QStringList imageNamesForHeight(double height);

    ScrollView* scrollview = nullptr;
    QStringList imageNameArray;
};
