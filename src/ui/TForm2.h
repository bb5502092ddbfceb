// SPDX-License-Identifier: MIT
#pragma once

#include "Forms.h"
#include "ToolWindow.h"

class ColorBox;
class ColorListBox;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class TrackBar;

// The settings window: the note's width and text size, its two colours and its blinking. The
// note's width and text size change only through this window's width slider and mojTakaHenko,
// whether the window is shown or not.
class TForm2 : public ToolWindow
{
    Q_OBJECT
public:
    TForm2();
    ~TForm2() override;

    QLabel *Label1;
    TrackBar *TrackBar1; // the note's width
    QLabel *Label2;
    TrackBar *TrackBar2;    // the text size
    QRadioButton *rbtnForm; // the list sets the background (form) colour
    QRadioButton *rbtnMoj;  // the list sets the text (moji) colour
    QButtonGroup *grIro;    // the two colour buttons' group
    ColorBox *cobxForm;     // swatch of the background colour
    ColorBox *cobxMoj;      // swatch of the text colour
    // Made when the window is first shown: most runs never open it, and the list's view and its
    // rows would be held all day. Null till then.
    ColorListBox *ColorListBox1 = nullptr;
    QCheckBox *cbxTenmetu; // blinking on or off

    // True only while mojTakaHenko itself sets TrackBar2.
    bool sizeGuard = false;

    void FormCreate();
    void FormShow();
    void mojTakaHenko(int mt); // changes the text size: note height, font and TrackBar2
    void TrackBar1Change();
    void TrackBar2Change();
    void ColorListBox1Change();
    void rbtnMojChange();
    void cbxTenmetuChange();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeColorList();

    FormSlot<TForm2> m_formSlot{Form2, this};
};
