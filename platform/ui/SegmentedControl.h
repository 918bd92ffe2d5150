#pragma once
#include "Control.h"

#include <QStringList>

// Segments side by side in an outlined strip, the selected one filled with the tint. A tap
// on another segment selects it and sends value-changed; setting the index in code does not.
class SegmentedControl : public Control {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int selectedSegmentIndex READ selectedSegmentIndex WRITE setSelectedSegmentIndex)
public:
    static constexpr int noSegment = -1;
    explicit SegmentedControl(QWidget* parent = nullptr);
    explicit SegmentedControl(const QStringList& items, QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    void setItems(const QStringList& items);
    int numberOfSegments() const { return int(items_.size()); }
    QString titleForSegmentAtIndex(int index) const { return items_.value(index); }
    void setTitleForSegmentAtIndex(const QString& title, int index);
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStringList items_;
    int selected_ = noSegment;
    QColor tint_ = QColor(0, 122, 255);
};
