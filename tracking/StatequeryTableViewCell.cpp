/*
 * Builds the status row from its generated layout and keeps the five value labels. It styles the
 * status in bold teal and the time in grey aligned right. The three captions get their texts here
 * and are not kept. Their values use a shared dark style, and the screen fills them in for each
 * row.
 */
#include "StatequeryTableViewCell.h"

#include "Image.h"
#include "Label.h"
#include "Nib.h"
#include "ui_StatequeryTableViewCell.h"

REGISTER_NIB(StatequeryTableViewCell)

StatequeryTableViewCell::StatequeryTableViewCell(QWidget* parent) : TableViewCell(parent) {
    Ui::StatequeryTableViewCell ui;
    ui.setupUi(this);
    billStateLabel = ui.billStateLabel;
    timeLabel = ui.timeLabel;
    billCodeLabel = ui.billCodeLabel;
    sendAddressLabel = ui.sendAddressLabel;
    accepetAddressLabel = ui.accepetAddressLabel;

    billStateLabel->setFont(Font::boldSystemFontOfSize(15));
    billStateLabel->setTextColor(QColor(11, 110, 138));
    timeLabel->setFont(Font::systemFontOfSize(12));
    timeLabel->setTextColor(QColor(142, 142, 147));
    timeLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The captions are fixed texts, so they are set once here and never touched by the screen.
    const QList<std::pair<Label*, QString>> captions = {{ui.billCodeCaption, QStringLiteral("运单号:")},
                                                        {ui.sendAddressCaption, QStringLiteral("寄件:")},
                                                        {ui.accepetAddressCaption, QStringLiteral("收件:")}};
    for (const auto& [caption, text] : captions) {
        caption->setFont(Font::systemFontOfSize(13));
        caption->setTextColor(QColor(142, 142, 147));
        caption->setText(text);
    }
    // The three value labels share one style; cellForRowAtIndexPath fills their texts for each
    // row.
    for (Label* value : {billCodeLabel, sendAddressLabel, accepetAddressLabel}) {
        value->setFont(Font::systemFontOfSize(13));
        value->setTextColor(QColor(51, 51, 51));
    }
}
