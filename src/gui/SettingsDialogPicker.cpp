// The window picker: the user presses the mouse on one of the ten binding
// fields, drags onto a button or amount box of the charging program and
// releases there; that control is bound at once.
#include "gui/SettingsDialog.h"

#include "gui/SetupControlIds.h"
#include "common/Utf8.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>

namespace kavindo {

using namespace setup;

namespace {

constexpr int kLastAmountField = kFirstAmountField + static_cast<int>(kButtonBindingCount) - 1;

bool IsBindingField(int id)
{
    return id >= kFirstButtonField && id <= kLastAmountField;
}

// The point in the X screen's own pixels: Qt scales positions on a screen
// with a scale factor, around the screen's origin.
QPoint NativePoint(const QPointF& global)
{
    QScreen* screen = QGuiApplication::screenAt(global.toPoint());
    if (!screen)
        return global.toPoint();
    const QPointF origin = screen->geometry().topLeft();
    return ((global - origin) * screen->devicePixelRatio() + origin).toPoint();
}

} // namespace

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    const int field = watched->objectName().startsWith(QStringLiteral("ctl")) ? watched->objectName().mid(3).toInt() : 0;
    if (!IsBindingField(field))
        return QDialog::eventFilter(watched, event);
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    if (press)
        startPick(field);
    else
        finishPick(mouse->globalPosition());
    return true;
}

// The field keeps the pointer while it is over other programs' windows, and
// the four-arrow cursor shows that a drag is under way.
void SettingsDialog::startPick(int field)
{
    m_pickTarget = field;
    m_controls.at(field)->grabMouse(QCursor(Qt::SizeAllCursor));
}

void SettingsDialog::finishPick(const QPointF& globalPosition)
{
    QWidget* grabber = QWidget::mouseGrabber();
    if (!grabber || grabber->window() != this)
        return;
    grabber->releaseMouse();
    const int field = m_pickTarget;
    m_pickTarget = 0;
    // Released over this program's own windows: the drag is abandoned.
    if (!IsBindingField(field) || QApplication::widgetAt(globalPosition.toPoint()))
        return;

    PickedControl control;
    std::string reason = "the monitor library is not loaded";
    const QPoint at = NativePoint(globalPosition);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool found = m_picker && m_picker->PickControl(at.x(), at.y(), control, reason);
    QApplication::restoreOverrideCursor();
    if (!found) {
        QMessageBox::warning(this, QStringLiteral("Kavindo"),
                             QStringLiteral("无法识别鼠标所指的控件（%1）。\n"
                                            "被监控的程序须开启辅助功能：Qt 程序须以环境变量 "
                                            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 启动；"
                                            "Wayland 原生程序和没有辅助功能的程序无法监控。")
                                 .arg(QString::fromStdString(reason)));
        return;
    }
    bindPicked(field, control);
}

// A button takes the identifier and the caption, an amount box the identifier;
// the other half of the binding stays as it was.
void SettingsDialog::bindPicked(int field, const PickedControl& control)
{
    if (field < kFirstAmountField) {
        const auto i = static_cast<std::size_t>(field - kFirstButtonField);
        m_bindings[i].buttonId = control.id;
        CopyToField(m_bindings[i].caption, control.text);
        m_locators[i].button = control.locator;
    } else {
        const auto i = static_cast<std::size_t>(field - kFirstAmountField);
        m_bindings[i].amountId = control.id;
        m_locators[i].amount = control.locator;
    }
    qobject_cast<QLabel*>(m_controls.at(field))->setText(QString::fromStdString(control.text));
}

} // namespace kavindo
