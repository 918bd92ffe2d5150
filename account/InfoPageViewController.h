#pragma once
#include "BaseNavBarViewController.h"

#include <QList>
#include <QString>

class Button;
class ScrollView;

// The base of the pages that show only their title over what their storyboard scene holds:
// a plain note (the scene's property "note") and the scene's titled segues as a list of
// links, one row per segue in storyboard order. Adding a link is adding a segue with a
// "title" to the scene; no code names the pages it leads to.
class InfoPageViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    explicit InfoPageViewController(QString pageTitle);
    void viewDidLoad() override;

    QString pageTitle() const { return pageTitle_; }
    // What the scene holds, as built at load.
    Label* noteLabel = nullptr;
    ScrollView* linkList = nullptr;
    QList<Button*> linkButtons;

private:
    void buildSceneContent();
    QString pageTitle_;
};
