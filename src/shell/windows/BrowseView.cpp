#include "shell/windows/BrowseView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <optional>

#include "shell/windows/BrowseModel.h"

namespace vs {

namespace {

// Draws a cell's text with the column's indent (kIndentRole, pixels) as its
// only margin, on the side the text is aligned to, over the cell as the
// style draws it (selection, focus), and in the highlighted row with the
// column's own colours for it. A text longer than its room ends in "...";
// sizeHint() is the width that shows it whole.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected)) return;
    const QVariant text = index.data(kSelectedTextRole);
    const QVariant back = index.data(kSelectedBackgroundRole);
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
      if (text.isValid()) option->palette.setColor(g, QPalette::HighlightedText, text.value<QColor>());
      if (back.isValid()) option->palette.setColor(g, QPalette::Highlight, back.value<QColor>());
    }
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect room = textRoom(opt.rect, opt.displayAlignment, index);
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : opt.state & QStyle::State_Active   ? QPalette::Normal
                                                                            : QPalette::Inactive;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(room, int(opt.displayAlignment | Qt::AlignVCenter),
                      opt.fontMetrics.elidedText(text, opt.textElideMode, room.width()));
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const bool centred = opt.displayAlignment & Qt::AlignHCenter;
    size.setWidth(opt.fontMetrics.horizontalAdvance(opt.text) + (centred ? 0 : index.data(kIndentRole).toInt()));
    return size;
  }

 private:
  static QRect textRoom(const QRect& cell, Qt::Alignment align, const QModelIndex& index) {
    const int indent = index.data(kIndentRole).toInt();
    if (align & Qt::AlignRight) return cell.adjusted(0, 0, -indent, 0);
    if (align & Qt::AlignHCenter) return cell;
    return cell.adjusted(indent, 0, 0, 0);
  }
};

// The position bar. It fills its own background, so the widgets behind it
// are not painted again with it, and a new value or range repaints it only
// when what it shows changes: paging through a long list moves the thumb by
// less than a pixel.
//
// With the Fusion style, and no part of it hovered or pressed, the groove is
// drawn once into an image and only the thumb and the arrows are drawn on
// it, in the style's own order: the raster engine splits each fill taller
// than about 96 lines over its thread pool, which made the groove, the full
// height of the bar, cost a third of a list page.
class PositionBar : public QScrollBar {
 public:
  explicit PositionBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) { setAutoFillBackground(true); }

 protected:
  void sliderChange(SliderChange change) override {
    if (change != SliderOrientationChange && painted_ && *painted_ == look()) return;
    QScrollBar::sliderChange(change);
  }
  void paintEvent(QPaintEvent* event) override {
    if (!plainFusion()) {
      QScrollBar::paintEvent(event);
    } else {
      QStyleOptionSlider opt;
      initStyleOption(&opt);  // no part active: as QScrollBar draws itself then
      const qreal dpr = devicePixelRatioF();
      const Groove key{size(), dpr, opt.state, opt.direction, palette().cacheKey()};
      if (key != grooveKey_) {
        groove_ = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        groove_.setDevicePixelRatio(dpr);
        groove_.fill(Qt::transparent);
        QPainter gp(&groove_);
        QStyleOptionSlider g = opt;
        g.subControls = QStyle::SC_ScrollBarGroove;
        style()->drawComplexControl(QStyle::CC_ScrollBar, &g, &gp, this);
        grooveKey_ = key;
      }
      QPainter p(this);
      p.drawImage(QPointF(0, 0), groove_);
      opt.subControls = QStyle::SubControls(QStyle::SC_All) & ~QStyle::SubControls(QStyle::SC_ScrollBarGroove);
      style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
    }
    painted_ = look();
  }

 private:
  // What the style draws, less the exact value.
  struct Look {
    QRect rect, slider;
    QStyle::State state;
    bool atMin, atMax;
    bool operator==(const Look&) const = default;
  };
  Look look() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    return {opt.rect, slider, opt.state, opt.sliderValue == opt.minimum, opt.sliderValue == opt.maximum};
  }
  // Fusion, its bars not transient, with no part hovered or pressed.
  bool plainFusion() const {
    return style()->name() == QLatin1String("fusion") &&
           !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) && !underMouse() &&
           QGuiApplication::mouseButtons() == Qt::NoButton;
  }
  struct Groove {
    QSize size;
    qreal dpr;
    QStyle::State state;
    Qt::LayoutDirection direction;
    qint64 palette;
    bool operator==(const Groove&) const = default;
  };
  std::optional<Look> painted_;
  std::optional<Groove> grooveKey_;
  QImage groove_;
};

}  // namespace

BrowseView::BrowseView(QWidget* parent) : QTableView(parent), bar_(new PositionBar(this)) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // The view fills what its header and bars leave open (the piece of the
  // header row above the position bar), so what lies behind it, such as
  // the focus rectangle, never shows through.
  setAutoFillBackground(true);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  fitRowsToFont();
  horizontalHeader()->setHighlightSections(false);
  setItemDelegate(new CellDelegate(this));
  bar_->setTracking(false);
  bar_->setFocusPolicy(Qt::NoFocus);
  connect(bar_, &QScrollBar::actionTriggered, this, &BrowseView::barAction);
  connect(bar_, &QScrollBar::sliderReleased, this, [this] {
    if (model_) model_->toPosition(bar_->sliderPosition());
  });
}

void BrowseView::setBrowseModel(BrowseModel* model) {
  model_ = model;
  setModel(model);
  // The column header shows no selection (its sections are not
  // highlighted): a new highlighted row need not repaint it.
  if (!horizontalHeader()->highlightSections())
    disconnect(selectionModel(), &QItemSelectionModel::selectionChanged, horizontalHeader(), nullptr);
  connect(model, &BrowseModel::positioned, this, &BrowseView::showPage);
}

int BrowseView::visibleRows() const {
  const int h = verticalHeader()->defaultSectionSize();
  return std::max(1, viewport()->height() / std::max(1, h));
}

void BrowseView::fitRowsToFont() { verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4); }

void BrowseView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    fitRowsToFont();
    updatePageSize();
  }
}

void BrowseView::updatePageSize() {
  if (model_) model_->setPageSize(visibleRows());
}

void BrowseView::showPage() {
  if (!model_) return;
  const int r = model_->current();
  if (r >= 0) {
    const QModelIndex idx = model_->index(r, 0);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    selectionModel()->clearSelection();
  }
  const QSignalBlocker block(bar_);
  const qint64 total = model_->estimatedTotal();
  const int max = int(std::min<qint64>(std::max<qint64>(0, total - model_->rows()), INT_MAX));
  bar_->setRange(0, max);
  bar_->setPageStep(std::max(1, model_->pageSize()));
  bar_->setValue(int(std::min<qint64>(model_->estimatedPosition(), max)));
}

void BrowseView::barAction(int action) {
  if (!model_) return;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      model_->scroll(1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      model_->scroll(-1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      model_->scroll(model_->pageSize());
      break;
    case QAbstractSlider::SliderPageStepSub:
      model_->scroll(-model_->pageSize());
      break;
    case QAbstractSlider::SliderToMinimum:
      model_->toStart();
      break;
    case QAbstractSlider::SliderToMaximum:
      model_->toEnd();
      break;
    default:
      return;  // drags: on release
  }
  // Keep the slider where the model says, not where the action put it.
  bar_->setSliderPosition(int(std::min<qint64>(model_->estimatedPosition(), bar_->maximum())));
}

void BrowseView::keyPressEvent(QKeyEvent* event) {
  if (!model_) return QTableView::keyPressEvent(event);
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_Up:
      model_->move(-1);
      return;
    case Qt::Key_Down:
      model_->move(1);
      return;
    case Qt::Key_PageUp:
      model_->move(-visibleRows());
      return;
    case Qt::Key_PageDown:
      model_->move(visibleRows());
      return;
    case Qt::Key_Home:
      model_->toStart();
      return;
    case Qt::Key_End:
      model_->toEnd();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit keyAction(mods & Qt::ControlModifier ? Key::CtrlEnter
                     : mods & Qt::ShiftModifier ? Key::ShiftEnter
                                                : Key::Enter);
      return;
    case Qt::Key_Insert:
      emit keyAction(Key::Insert);
      return;
    case Qt::Key_Delete:
      emit keyAction(Key::Delete);
      return;
    default:
      break;
  }
  const QString text = event->text();
  if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && text.size() == 1 && text.at(0).isPrint()) {
    emit locatorTyped(text.at(0));
    return;
  }
  QTableView::keyPressEvent(event);
}

void BrowseView::wheelEvent(QWheelEvent* event) {
  if (!model_) return;
  const int steps = event->angleDelta().y() / 120;
  if (steps) {
    model_->rereadIfStale();
    model_->scroll(-steps * 3);
  }
  event->accept();
}

void BrowseView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  updatePageSize();
}

void BrowseView::updateGeometries() {
  QTableView::updateGeometries();
  const int w = bar_->sizeHint().width();
  const QMargins m = viewportMargins();
  setViewportMargins(m.left(), m.top(), w, 0);
  const QRect vp = viewport()->geometry();
  bar_->setGeometry(vp.right() + 1, vp.top(), w, vp.height());
  bar_->raise();
}

void BrowseView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  int row = rowAt(event->position().toPoint().y());
  if (model_) {
    // The record under the mouse, even when the page is read again first
    // (another window changed the file) and the rows move; a click below
    // the rows reads again too, and moves nothing.
    const bool onRow = row >= 0 && row < model_->rows();
    const qint64 clicked = onRow ? model_->recnoAt(row) : 0;
    if (model_->rereadIfStale() && onRow) {
      const int now = model_->rowOfRecno(clicked);
      if (now >= 0) row = now;
    }
    if (onRow) model_->setCurrent(row);
  }
  event->accept();
}

void BrowseView::mouseDoubleClickEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint().y());
  if (model_ && row >= 0 && event->button() == Qt::LeftButton) emit rowDoubleClicked(row);
  event->accept();
}

void BrowseView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  if (!statusTip().isEmpty()) {
    QStatusTipEvent tip(statusTip());
    QCoreApplication::sendEvent(this, &tip);  // up to the frame's status bar
  }
}

void BrowseView::contextMenuEvent(QContextMenuEvent* event) {
  emit menuRequested(event->globalPos());
  event->accept();
}

}  // namespace vs
