#include "ColorListBox.h"

#include "core/NamedColors.h"

ColorListBox::ColorListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (const NamedColor &c : namedColors()) {
        auto *row = new QListWidgetItem(c.name);
        // The item view draws a colour as the row's swatch; no picture is kept per row.
        row->setData(Qt::DecorationRole, QColor::fromRgba(c.argb));
        addItem(row);
    }
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ColorListBox::onSelectionChanged);
}

quint32 ColorListBox::color() const
{
    return m_selectedRow >= 0 ? namedColors()[m_selectedRow].argb : 0;
}

void ColorListBox::setColor(quint32 argb)
{
    if (argb == 0) {
        clearSelection();
        return;
    }
    const int row = firstRowWithColor(argb);
    if (row < 0)
        return;
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void ColorListBox::onSelectionChanged()
{
    const auto selected = selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    if (row == m_selectedRow)
        return;
    m_selectedRow = row;
    emit Change();
}
