#pragma once
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

class Label;
class View;

// A row of the notices list: the notice's title and time on one line, its text under them
// and a line along the bottom. Laid out by its interface file; the screen fills it.
class NoticeSendTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit NoticeSendTableViewCell(QWidget* parent = nullptr);

    Label* noticeTitleLabel = nullptr;
    Label* noticeTimeLabel = nullptr;
    Label* noticeDescLabel = nullptr;
    View* lineView = nullptr;
};
