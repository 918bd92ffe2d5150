/*
 * Builds a notices-list row from its generated interface file, keeps pointers to its three labels
 * and its line, and then sets the fonts, colours and alignment that the interface file leaves out.
 */
#include "NoticeSendTableViewCell.h"

#include "Image.h"
#include "Label.h"
#include "Nib.h"
#include "ui_NoticeSendTableViewCell.h"

REGISTER_NIB(NoticeSendTableViewCell)

NoticeSendTableViewCell::NoticeSendTableViewCell(QWidget* parent) : TableViewCell(parent) {
    // The Ui object is only a local holder; the widgets it creates belong to this cell and stay
    // reachable through the pointers copied below.
    Ui::NoticeSendTableViewCell ui;
    ui.setupUi(this);
    noticeTitleLabel = ui.noticeTitleLabel;
    noticeTimeLabel = ui.noticeTimeLabel;
    noticeDescLabel = ui.noticeDescLabel;
    lineView = ui.lineView;

    noticeTitleLabel->setFont(Font::boldSystemFontOfSize(15));
    noticeTitleLabel->setTextColor(QColor(51, 51, 51));
    noticeTimeLabel->setFont(Font::systemFontOfSize(12));
    noticeTimeLabel->setTextColor(QColor(142, 142, 147));
    noticeTimeLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The text runs to two lines and is cut after them; a tap shows it whole.
    noticeDescLabel->setFont(Font::systemFontOfSize(13));
    noticeDescLabel->setTextColor(Qt::gray);
    noticeDescLabel->setNumberOfLines(2);
    noticeDescLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    lineView->setBackgroundColor(QColor(231, 232, 233));
}
