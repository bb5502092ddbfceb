// SPDX-License-Identifier: MIT
#include "ColorListBox.h"

#include "core/NamedColors.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace
{

// Each row keeps its ARGB colour under this role, and the delegate reads it back from there.
constexpr int kSwatchRole = Qt::UserRole;

// Draws each row's swatch straight from its colour: no picture is made or cached per row.
class SwatchDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // A decoration of 16 by 16 is claimed although no row has an icon, so the style keeps that
    // room free and puts the name after it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The base draws the background, the selection and the text, leaving the decoration's room
        // empty for the swatch.
        QStyledItemDelegate::paint(painter, option, index); // the row and its name
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *view = opt.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        // The style's own decoration rectangle, one pixel smaller on the right and bottom, so that
        // drawRect's outline, one pixel wider and taller than the rectangle, stays inside the
        // room.
        const QRect swatch = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, view)
                                 .adjusted(0, 0, -1, -1);
        painter->save();
        // White first, so a translucent colour shows over white rather than over the row's
        // selection colour.
        painter->fillRect(swatch, Qt::white);
        painter->fillRect(swatch, QColor::fromRgba(index.data(kSwatchRole).toUInt()));
        painter->setPen(QColor(0x80, 0x80, 0x80));
        painter->drawRect(swatch);
        painter->restore();
    }
};

} // namespace

ColorListBox::ColorListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new SwatchDelegate(this));
    // Rows follow namedColors() order, which lets color() index that list by the selected row.
    for (const NamedColor &c : namedColors()) {
        auto *row = new QListWidgetItem(c.name);
        row->setData(kSwatchRole, c.argb);
        addItem(row);
    }
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ColorListBox::onSelectionChanged);
}

quint32 ColorListBox::color() const
{
    // No selection (-1) gives colour 0.
    return m_selectedRow >= 0 ? namedColors()[m_selectedRow].argb : 0;
}

void ColorListBox::setColor(quint32 argb)
{
    if (argb == 0) {
        // Clearing the selection runs onSelectionChanged, which fires colorChanged if a row was
        // selected before.
        clearSelection();
        return;
    }
    const int row = firstRowWithColor(argb);
    // A negative row means no row has this colour.
    if (row < 0)
        return;
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

QItemSelectionModel::SelectionFlags ColorListBox::selectionCommand(const QModelIndex &index,
                                                                   const QEvent *event) const
{
    const auto command = QListWidget::selectionCommand(index, event);
    // A Ctrl+click or Ctrl+Space on the selected row asks to deselect or toggle it; refusing every
    // such command keeps a row selected, while clearSelection from setColor bypasses this.
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void ColorListBox::onSelectionChanged()
{
    const auto selected = selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    // Reselecting the row already held fires nothing.
    if (row == m_selectedRow)
        return;
    m_selectedRow = row;
    emit colorChanged();
}
