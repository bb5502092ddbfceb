// SPDX-License-Identifier: MIT
#pragma once

#include "ToolWindow.h"

class ColorBox;
class ColorListBox;
class NoteModel;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class TrackBar;

// The settings window: the note's width and text size, its two colours and its blinking. It
// changes them in the note model, and its sliders and captions follow the model whether the
// window is shown or not.
class SettingsWindow : public ToolWindow
{
    Q_OBJECT
public:
    explicit SettingsWindow(NoteModel &model);
    ~SettingsWindow() override;

    // Components. Their object names are the ones they have always had (TrackBar1, rbtnMoj,
    // cbxTenmetu, ...): tests and assistive tools find them by those.
    QLabel *widthCaption;
    TrackBar *widthSlider; // the note's width
    QLabel *textSizeCaption;
    TrackBar *textSizeSlider;       // the text size
    QRadioButton *backgroundChoice; // the list sets the background colour
    QRadioButton *textColorChoice;  // the list sets the text colour
    QButtonGroup *colorChoice;      // the two colour buttons' group
    ColorBox *backgroundSwatch;     // swatch of the background colour
    ColorBox *textColorSwatch;      // swatch of the text colour
    // Made when the window is first shown: most runs never open it, and the list's view and its
    // rows would be held all day. Null till then.
    ColorListBox *colorList = nullptr;
    QCheckBox *blinkingBox; // blinking on or off

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeColorList();
    // What the window shows of the note each time it is shown.
    void showNoteValues();
    void showWidth(int width);
    void showTextSize(int size);
    // The user's changes, into the model.
    void widthSliderChanged();
    void textSizeSliderChanged();
    void colorListChanged();

    NoteModel &m_model;
};
