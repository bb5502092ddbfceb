// SPDX-License-Identifier: MIT
#pragma once

#include <QListWidget>

// The list of named colours: each row a swatch and a name. Its colour is the selected row's, or
// 0 with nothing selected. colorChanged fires once whenever the selected row changes, by the user
// or by setColor, and not when the same row is chosen again. The user can choose another row but
// never clear the selection (Ctrl+click or Ctrl+Space on the selected row keep it): colour 0
// would make the text invisible.
class ColorListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit ColorListBox(QWidget *parent = nullptr);

    quint32 color() const;
    // 0 clears the selection; another colour selects the first row that has it; a colour no
    // row has leaves the selection as it is.
    void setColor(quint32 argb);
    int selectedRow() const { return m_selectedRow; }

signals:
    void colorChanged();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    void onSelectionChanged();

    int m_selectedRow = -1;
};
