#pragma once
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "ViewController.h"

// The base of every screen: it draws its own navigation bar (the bar image, a centred
// title and a back button that pops the screen), since the system bar stays hidden.
class BaseNavBarViewController : public ViewController {
    Q_OBJECT
public:
    BaseNavBarViewController();

    void viewDidLoad() override;
    virtual void backAction(Control* sender);

    // Stack roots hide the back button and their stack's system bar.
    void hideBackButtonAsStackRoot();

protected:
    ImageView* navBarImageView = nullptr;
    Label* titleLabel = nullptr;
    Button* leftBtn = nullptr;
};
