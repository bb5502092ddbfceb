#include "ColorListBox.h"

#include "core/NamedColors.h"

#include <QPainter>
#include <QPixmap>

namespace
{

// One small picture per row, made once. (A colour in the row would be turned into a new pixmap
// at every paint, which fills Qt's pixmap cache as the window is shown again and again.)
QIcon swatchIcon(quint32 argb)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.fillRect(pixmap.rect(), QColor::fromRgba(argb));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

ColorListBox::ColorListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (const NamedColor &c : namedColors())
        addItem(new QListWidgetItem(swatchIcon(c.argb), c.name));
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
