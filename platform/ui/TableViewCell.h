#pragma once
#include "View.h"

#include <QPointer>

class Label;
class ImageView;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };

// A row of a table: white, with a content view that holds its subviews, the standard
// text label, detail label and image view (made on first use), an accessory drawn at the
// right edge and a thin separator line along the bottom. A tap highlights it and, when it
// is one of a table's rows, selects that row. Cells made from interface files keep their
// own subviews on top of the content view.
class TableViewCell : public View {
    Q_OBJECT
    Q_PROPERTY(QString reuseIdentifier READ reuseIdentifier WRITE setReuseIdentifier)
public:
    explicit TableViewCell(QWidget* parent = nullptr);
    TableViewCell(TableViewCellStyle style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    QString reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const QString& identifier) { reuseIdentifier_ = identifier; }
    TableViewCellStyle cellStyle() const { return style_; }

    View* contentView() const { return contentView_; }
    QWidget* contentContainer() override { return contentView_; }
    Label* textLabel();
    Label* detailTextLabel();
    ImageView* imageView();

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    TableViewCellAccessoryType accessoryType() const { return accessory_; }
    void setAccessoryType(TableViewCellAccessoryType type);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // The line under the row; the table shows or hides it by its separator style.
    View* separatorView() const { return separator_; }
    double separatorInset() const { return separatorInset_; }
    void setSeparatorInset(double left);
    void setSeparatorColor(const QColor& color);

    // Before a reused cell is handed out again.
    virtual void prepareForReuse();
    // Lays out the content view, the standard labels and the separator in the cell's frame.
    virtual void layoutSubviews();

    // The table whose row the cell is now (set by the table).
    TableView* tableView() const;
    void setTableView(TableView* table);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void init();
    double accessoryWidth() const;
    TableViewCellStyle style_ = TableViewCellStyle::Default;
    QString reuseIdentifier_;
    View* contentView_ = nullptr;
    View* separator_ = nullptr;
    Label* textLabel_ = nullptr;
    Label* detailTextLabel_ = nullptr;
    ImageView* imageView_ = nullptr;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    TableViewCellAccessoryType accessory_ = TableViewCellAccessoryType::None;
    double separatorInset_ = 15;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    // The table this cell is shown in; a QWidget pointer so the header stands on its own.
    QPointer<QWidget> table_;
};
