#pragma once
#include "BaseNavBarViewController.h"
#include "TextField.h"
#include "TextView.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <functional>

class ScrollView;

// Complaints and suggestions: the member picks one of the service's complaint types from a
// grid of buttons (three to a row), may give a number and writes the content, then sends it.
// A sent complaint closes the screen; a refused or failed one stays, text and all, to be
// sent again. The type list is asked for once, as the screen loads.
class SuggestViewController : public BaseNavBarViewController, public TextFieldDelegate, public TextViewDelegate {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    void getSuggestOrComplainMethod();
    // Lays out one button per type under the grid's heading, then the rest of the form below.
    void reSizeTheImageViewFrame(const QList<QJsonObject>& types);
    void reSetSize();
    void pressChooseSuggestTypeBtn(Control* sender);
    void pressSendSuggestOrContentBtn(Control* sender);
    void addSuggestOrComplainMethod();
    void keyboardHide();

    bool textFieldShouldBeginEditing(TextField*) override { return true; }
    bool textFieldShouldEndEditing(TextField*) override { return true; }
    void textFieldDidBeginEditing(TextField*) override;
    void textFieldDidEndEditing(TextField*) override;
    bool textViewShouldBeginEditing(TextView*) override { return true; }
    bool textViewShouldEndEditing(TextView*) override { return true; }
    void textViewDidBeginEditing(TextView*) override;
    void textViewDidEndEditing(TextView*) override;

    // The scene's outlets.
    TextView* contentTextView = nullptr;
    TextField* suggestTextFDId = nullptr;
    ScrollView* scrollview = nullptr;
    View* upView = nullptr;
    View* belowView = nullptr;
    Button* sendBtn = nullptr;

    // The complaint types as the service gave them ("name", "id"), and the chosen one.
    QList<QJsonObject> suggestTypeArray;
    qint32 index = 0;

    // The grid's buttons, in type order.
    QList<Button*> typeButtons() const;

private:
    void buildScene();
    void scrollFormTo(double smallScreenY, double otherY);
    bool isSmallScreen() const;
    // Shows `status`, posts `operation` and reads the answer: the "Msg" goes to the log, a
    // refusal applies the expiry rule and shows its "Msg", a failure `failureText`.
    void post(const QMap<QString, QString>& params, const QString& operation, const QString& failureText,
              std::function<void(SuggestViewController*, const QJsonValue&)> accepted);
};
