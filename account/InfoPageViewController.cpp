/*
 * Builds a titled info page: an optional note, then one tappable row for each titled segue that
 * the scene's storyboard lists. Everything goes into a scroll view below the bar, with `y`
 * tracking the next free position as the note and the rows are added. Each row performs its segue
 * when tapped. The content size is set last, from the final `y`.
 */
#include "InfoPageViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Image.h"
#include "Label.h"
#include "ScrollView.h"
#include "Settings.h"
#include "Storyboard.h"

namespace {
constexpr double kBarBottom = 65;
constexpr double kRowHeight = 48;
constexpr double kMargin = 15;
const QColor kPageColor = rgb(240, 242, 244);
const QColor kLineColor = rgb(221, 223, 226);
const QColor kTextColor = rgb(51, 51, 51);
const QColor kNoteColor = rgb(102, 102, 102);
} // namespace

InfoPageViewController::InfoPageViewController(QString pageTitle) : pageTitle_(std::move(pageTitle)) {}

void InfoPageViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(pageTitle_);
    buildSceneContent();
}

void InfoPageViewController::buildSceneContent() {
    View* root = view();
    root->setBackgroundColor(kPageColor);
    AppDelegate* app = sharedAppDelegate();
    // The launch frame's height counts only when it is positive; otherwise the device's height is
    // used.
    const double screenHeight = app && app->mainFrame.height > 0 ? app->mainFrame.height : Device::screenHeight();

    // Everything below the bar scrolls, so a long list stays whole on the small screen.
    linkList = new ScrollView(Rect{0, kBarBottom, 320, screenHeight - kBarBottom});
    linkList->setObjectName("linkList");
    linkList->setShowsHorizontalScrollIndicator(false);
    root->addSubview(linkList);
    double y = kMargin;

    // The note comes from a dynamic "note" property. When it is empty, no label is made and the
    // rows start at the 15-point margin.
    const QString note = property("note").toString();
    if (!note.isEmpty()) {
        const QFont font = Font::systemFontOfSize(15);
        // Measured at the label's 290-point width (320 less two margins), so the label is exactly
        // as tall as the wrapped text; `y` then moves past it by one more margin.
        const double height = Label::heightForText(note, font, 320 - 2 * kMargin);
        noteLabel = new Label(Rect{kMargin, y, 320 - 2 * kMargin, height});
        noteLabel->setObjectName("noteLabel");
        noteLabel->setNumberOfLines(0);
        noteLabel->setFont(font);
        noteLabel->setTextColor(kNoteColor);
        noteLabel->setText(note);
        linkList->addSubview(noteLabel);
        y += height + kMargin;
    }

    // Without a storyboard name there is no storyboard and no segues, so the page shows only the
    // note.
    auto storyboard = storyboardName().isEmpty() ? nullptr : Storyboard::storyboardWithName(storyboardName());
    const QList<StoryboardSegueInfo> segues =
        storyboard ? storyboard->seguesFromScene(sceneIdentifier()) : QList<StoryboardSegueInfo>();
    bool first = true;
    View* lastLine = nullptr;
    for (const StoryboardSegueInfo& segue : segues) {
        // Untitled segues get no row.
        if (segue.title.isEmpty()) continue;
        if (first) {
            // A single top line is drawn one point above the first row, only once a titled row
            // exists.
            auto* top = new View(Rect{0, y - 1, 320, 1});
            top->setBackgroundColor(kLineColor);
            linkList->addSubview(top);
            first = false;
        }
        auto* row = new Button(Rect{0, y, 320, kRowHeight});
        row->setObjectName(QStringLiteral("link-%1").arg(segue.identifier));
        row->setBackgroundColor(Qt::white);
        // The labels and line are the row's children with interaction turned off, so a tap on them
        // still reaches the button.
        auto* text = new Label(Rect{kMargin, 0, 250, kRowHeight}, row);
        text->setFont(Font::systemFontOfSize(16));
        text->setTextColor(kTextColor);
        text->setText(segue.title);
        text->setUserInteractionEnabled(false);
        auto* chevron = new Label(Rect{320 - kMargin - 20, 0, 20, kRowHeight}, row);
        chevron->setFont(Font::systemFontOfSize(22));
        chevron->setTextColor(rgb(187, 187, 187));
        chevron->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        chevron->setText(QStringLiteral("›"));
        chevron->setUserInteractionEnabled(false);
        // Each row's bottom line starts at the margin, so rows are divided by indented lines.
        auto* line = new View(Rect{kMargin, kRowHeight - 1, 320 - kMargin, 1}, row);
        line->setBackgroundColor(kLineColor);
        line->setUserInteractionEnabled(false);
        lastLine = line;
        // The identifier is copied so that each row's action performs its own segue.
        const QString identifier = segue.identifier;
        row->addTarget(ControlEvent::TouchUpInside,
                       [this, identifier](Control*) { performSegueWithIdentifier(identifier); });
        linkList->addSubview(row);
        linkButtons.append(row);
        y += kRowHeight;
    }
    // The list closes with a full-width line.
    if (lastLine) lastLine->setFrame(Rect{0, kRowHeight - 1, 320, 1});
    // Leaves a margin below the last row. With no note and 3 rows, for example, the height is 15 +
    // 3·48 + 15 = 174.
    linkList->setContentSize(Size{320, y + kMargin});
}
