#pragma once
#include "BaseNavBarViewController.h"

// "运费详情": the result of a freight query, handed over by the query screen before it loads.
class TransportDetailViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    TransportDetailViewController();
    void viewDidLoad() override;

    QString sendCity;
    QString receiveCity;
    QString weight;
    QString expense;

    Label* sendPlaceLabel = nullptr;
    Label* receivePlaceLabel = nullptr;
    Label* weightLabel = nullptr;
    Label* expenseLabel = nullptr;
};
