#pragma once
#include "BarcodeReaderController.h"
#include "BaseNavBarViewController.h"
#include "Clock.h"
#include "ImageView.h"
#include "Label.h"
#include "TableView.h"
#include "TextField.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class ScrollView;
class SubScrollView;

// The home tab's root: the waybill query with its history, the bar-code scan, the notice
// button, the item and activity buttons and the banner carousel; on the very first start
// it lays the guide over the whole tab shell. Its own top bar replaces the drawn back
// button: the scan button, the query field and the notice button.
class IndexViewController : public BaseNavBarViewController,
                            public TableViewDataSource,
                            public TableViewDelegate,
                            public TextFieldDelegate,
                            public BarcodeReaderDelegate {
    Q_OBJECT
public:
    // The scene's layout (the storyboard scene's interface file) is made here.
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void reloadNotice();
    // Plays a sound file of the app's resources.
    void systemPlayMusic(const QString& name, const QString& type);

    // The history table.
    int numberOfSectionsInTableView(TableView*) override { return 1; }
    int numberOfRowsInSection(TableView*, int section) override;
    double heightForRowAtIndexPath(TableView*, IndexPath) override { return 60; }
    double heightForHeaderInSection(TableView*, int) override { return 40; }
    QWidget* viewForHeaderInSection(TableView*, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

    // Button actions.
    void pressqueryBtn(Control* sender);
    void clearSearchHistoryBtn(Control* sender);
    void itemBtnAction(Control* sender);
    void pressActiveNewsVCBtn(Control* sender);
    void pressNoticeAction(Control* sender);
    void pressScanAction(Control* sender);
    void pressFirstLoginAction(Control* sender);

    // The query field: editing it is the search mode.
    bool textFieldShouldBeginEditing(TextField*) override { return true; }
    bool textFieldShouldEndEditing(TextField*) override { return true; }
    void textFieldDidBeginEditing(TextField* textField) override;
    void textFieldDidEndEditing(TextField* textField) override;

    // Empties the query field and ends its editing (which leaves search mode).
    void keyboardHide(Control* sender);
    void firstLoginMethod();
    void prepareForSegue(StoryboardSegue& segue, const std::any& sender) override;

    // The bar-code scan.
    void initZBar();
    void animation1();
    void disMissReaderControllerAction(Control* sender);
    void didFinishPickingMediaWithInfo(BarcodeReaderController* reader, const BarcodeReaderInfo& info) override;
    void imagePickerControllerDidCancel(BarcodeReaderController* reader) override;
    void readerControllerDidFailToRead(BarcodeReaderController* reader, bool retry) override;

    // What a scanned symbol's data gives as a waybill number: the text, recovered from a
    // Shift-JIS reading where that applies; empty when there is no usable text.
    static QString scannedText(const QByteArray& data);

    // Outlets of the scene and views built at load; read by tests as the phone's are.
    View* searchView = nullptr;
    ImageView* searchBackgroundImageView = nullptr;
    TextField* searchTextFd = nullptr;
    ImageView* searchLogoImageView = nullptr;
    Button* queryBtn = nullptr;
    ScrollView* scrollview = nullptr;
    View* footView = nullptr;
    Button* clearBtn = nullptr;
    QList<Button*> itemButtons;
    QList<Button*> activityButtons;
    Button* scanBtn = nullptr;
    // Watched: a notice may arrive after the window let go of the screen's views.
    QPointer<Button> noticeBtn;
    TableView* searchTableView = nullptr;
    View* backgroundView = nullptr;
    SubScrollView* carousel = nullptr;
    QList<QMap<QString, QString>> queryArray;
    QString expressqueryOrder;
    QString whitchType;
    Rect mainframe;
    ScrollView* guideScrollview = nullptr;
    QStringList imageNameArray;

    // The scan in progress.
    std::shared_ptr<BarcodeReaderController> reader;
    // The overlay's views go with the reader's window layer; the line timer may outlive them.
    QPointer<ImageView> line;
    QPointer<Label> scanLabel;
    std::shared_ptr<Timer> timer;
    qint32 num = 0;
    bool upOrdown = false;

private:
    void setNoticeImagesByDefaults();
    void stopLineTimer();
    void resetLine();
    void finishScan(const QList<BarcodeSymbol>& results);
    std::shared_ptr<IndexViewController> self();
};
