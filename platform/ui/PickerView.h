#pragma once
#include "View.h"

#include <QList>
#include <QMap>
#include <QPointer>

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView*) = 0;
    virtual int numberOfRowsInComponent(PickerView*, int component) = 0;
};

// What a picker shows and what a turn of a wheel does; every method is optional. A row
// shows the delegate's view when it gives one, else its title.
class PickerViewDelegate {
public:
    static constexpr double automaticDimension = -1;
    virtual ~PickerViewDelegate() = default;
    virtual QString titleForRow(PickerView*, int /*row*/, int /*component*/) { return QString(); }
    // `reusingView` is a view of a row that went out of sight, offered again; the picker
    // owns every view returned here, and deletes an offered view that is not returned.
    virtual QWidget* viewForRow(PickerView*, int /*row*/, int /*component*/, QWidget* /*reusingView*/) {
        return nullptr;
    }
    virtual void didSelectRow(PickerView*, int /*row*/, int /*component*/) {}
    virtual double widthForComponent(PickerView*, int /*component*/) { return automaticDimension; }
    virtual double rowHeightForComponent(PickerView*, int /*component*/) { return automaticDimension; }
};

// Wheels side by side, one per component, each with its selected row in the middle
// under a highlight band. A drag or the wheel turns a column and the row that comes to
// rest in the band is selected; a click on a row selects it. Either tells the delegate
// when the selection changed. A column without rows selects row -1.
class PickerView : public View {
    Q_OBJECT
public:
    static constexpr double defaultRowHeight = 32;
    explicit PickerView(QWidget* parent = nullptr);
    explicit PickerView(const Rect& frame, QWidget* parent = nullptr);

    PickerViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(PickerViewDataSource* dataSource);
    PickerViewDelegate* delegate() const { return delegate_; }
    void setDelegate(PickerViewDelegate* delegate);

    int numberOfComponents();
    int numberOfRowsInComponent(int component);
    int selectedRowInComponent(int component);
    // Does not tell the delegate, as on the phone; the wheel arrives at once.
    void selectRow(int row, int component, bool animated);
    void reloadAllComponents();
    void reloadComponent(int component);

    // The delegate's view shown for a row now, or nullptr.
    QWidget* viewForRow(int row, int component);
    // Where a row of a column is drawn now, in the picker's coordinates.
    Rect rectForRow(int row, int component);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Column {
        int rows = 0;
        int selected = -1;
        double position = 0; // the row at the centre, fractional while a finger turns it
        double x = 0, width = 0, rowHeight = defaultRowHeight;
        int usesViews = -1; // unknown until the delegate is first asked
        QWidget* clip = nullptr;
        QMap<int, QPointer<QWidget>> views;
        QList<QPointer<QWidget>> spare;
    };
    void init();
    void ensureLoaded();
    void loadComponent(int component);
    void layoutColumns();
    void updateRowViews(int component);
    void settle(int component, int row, bool tellDelegate);
    int columnAt(double x) const;
    double rowCentre(const Column& column, int row) const;

    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    QList<Column> columns_;
    bool loaded_ = false;
    int touchColumn_ = -1;
    bool turning_ = false;
    double pressY_ = 0;
    double pressPosition_ = 0;
    int wheelRemainder_ = 0;
};
