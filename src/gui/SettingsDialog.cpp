#include "gui/SettingsDialog.h"

#include "gui/PopupStyle.h"
#include "gui/SetupControlIds.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kavindo {

using namespace setup;

namespace {

// A value read from the settings file is cut at 259 characters; edits without a
// limit of their own keep within it so that what is saved reads back whole.
constexpr int kReadLimit = 259;
constexpr int kScrambledLimit = 127;

// Space a window manager takes around the dialog (title bar, borders).
constexpr int kFrameAllowance = 40;

Colour FromQColor(const QColor& colour)
{
    return static_cast<Colour>(colour.red()) | static_cast<Colour>(colour.green()) << 8
           | static_cast<Colour>(colour.blue()) << 16;
}

void SetActiveColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(palette);
}

} // namespace

SettingsDialog::SettingsDialog(const ButtonBindings& bindings, const BindingLocators& locators,
                               AutoStartEntry& autoStart, ControlPicker* picker, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_file(std::filesystem::path())
    , m_bindings(bindings)
    , m_locators(locators)
    , m_autoStart(autoStart)
    , m_picker(picker)
{
    setWindowTitle(QStringLiteral("参数设置"));
    QFont dialogFont = font();
    dialogFont.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"),
                            QStringLiteral("WenQuanYi Micro Hei")});
    dialogFont.setPointSize(9);
    setFont(dialogFont);
    // Labels, boxes and buttons are blue on light grey; edits and lists keep
    // the standard colours (their own palette roles are left alone).
    SetActiveColour(this, QPalette::Window, QColor(240, 240, 240));
    SetActiveColour(this, QPalette::WindowText, QColor(0, 0, 255));
    SetActiveColour(this, QPalette::ButtonText, QColor(0, 0, 255));
    setAutoFillBackground(true);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(buildForm());

    auto* save = new QPushButton(QStringLiteral("保存退出"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    registerControl(kSaveButton, save);
    registerControl(kCancelButton, cancel);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &SettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll);
    layout->addLayout(buttons);

    openFromFile();
    if (const QScreen* shown = screen())
        fitToScreen(shown->availableGeometry());
}

QString SettingsDialog::controlName(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

void SettingsDialog::fitToScreen(const QRect& available)
{
    QWidget* form = m_scroll->widget();
    const QSize formSize = form->sizeHint();
    const QMargins margins = layout()->contentsMargins();
    const int buttonsHeight = layout()->itemAt(1)->sizeHint().height() + layout()->spacing();
    // Room for the scroll bars keeps a full-size form from scrolling by a few pixels.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize wanted(formSize.width() + margins.left() + margins.right() + bar,
                       formSize.height() + margins.top() + margins.bottom() + buttonsHeight + bar);
    const QSize room(available.width(), available.height() - kFrameAllowance);
    resize(wanted.boundedTo(room));
    move(available.center() - rect().center());
}

QWidget* SettingsDialog::buildForm()
{
    auto* form = new QWidget;
    auto* first = new QVBoxLayout;
    first->addWidget(buildStartGroup());
    first->addWidget(buildGeneralGroup());
    first->addWidget(buildHolderGroup());
    first->addWidget(buildLoginGroup());
    first->addStretch();
    auto* second = new QVBoxLayout;
    second->addWidget(buildMonitorGroup());
    second->addWidget(buildValidationGroup());
    second->addWidget(buildStaffConnectionGroup());
    second->addStretch();
    auto* third = new QVBoxLayout;
    third->addWidget(buildColourGroup(true));
    third->addWidget(buildColourGroup(false));
    auto* restore = new QPushButton(QStringLiteral("恢复颜色默认值"));
    registerControl(kRestoreColours, restore);
    connect(restore, &QPushButton::clicked, this, &SettingsDialog::restoreColours);
    third->addWidget(restore);
    third->addWidget(buildMiscGroup());
    third->addStretch();

    auto* columns = new QHBoxLayout(form);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->addLayout(first);
    columns->addLayout(second);
    columns->addLayout(third);
    return form;
}

QGroupBox* SettingsDialog::buildStartGroup()
{
    auto* group = new QGroupBox;
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(addCheck(kAutoStart, QStringLiteral("系统启动后自动运行")));
    layout->addWidget(addCheck(kAutoStartInput, QStringLiteral("程序启动后自动扫描输出")));
    layout->addWidget(addCheck(kInputOnDBFail, QStringLiteral("服务器连接失败后仍输出信息")));
    layout->addWidget(addCheck(kDisplayPhoto, QStringLiteral("显示客户照片")));
    layout->addWidget(addCheck(kDisplayHospInfo, QStringLiteral("显示医疗身份信息")));
    layout->addWidget(addCheck(kAutoHook, QStringLiteral("程序启动后自动监控其它软件")));
    return group;
}

QGroupBox* SettingsDialog::buildGeneralGroup()
{
    auto* group = new QGroupBox;
    auto* layout = new QFormLayout(group);
    layout->addRow(QStringLiteral("应用ID："), addEdit(kAppID, kReadLimit));
    layout->addRow(QStringLiteral("扫描时间间隔："),
                   addList(kTimeSpan, {QStringLiteral("0.5秒"), QStringLiteral("0.8秒"), QStringLiteral("1秒"),
                                       QStringLiteral("2秒"), QStringLiteral("3秒")}));
    layout->addRow(QStringLiteral("输出信息类型："),
                   addList(kIDType, {QStringLiteral("身份证号"), QStringLiteral("学(工)号"), QStringLiteral("客户卡号"),
                                     QStringLiteral("图书条码号"), QStringLiteral("客户内部编号"),
                                     QStringLiteral("射频卡序列号(10进制)"), QStringLiteral("射频卡序列号(16进制)")}));
    layout->addRow(QStringLiteral("系统ID："), addEdit(kSysID, 6, EditValidator::Style::DigitsOnly));
    layout->addRow(QStringLiteral("注册码："), addEdit(kRegCode, 100, EditValidator::Style::UpperCase, true));
    return group;
}

QGroupBox* SettingsDialog::buildHolderGroup()
{
    auto* group = new QGroupBox(QStringLiteral("客户信息"));
    QCheckBox* show = addCheck(kShow, QStringLiteral("显示客户信息"));
    connect(show, &QCheckBox::clicked, this, [this] { applyHolderRule(true); });
    auto* position = new QHBoxLayout;
    position->addWidget(new QLabel(QStringLiteral("调整位置： 向左")));
    position->addWidget(addEdit(kLeft, kReadLimit));
    position->addWidget(new QLabel(QStringLiteral("向上")));
    position->addWidget(addEdit(kUp, kReadLimit));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(show);
    layout->addLayout(position);
    layout->addWidget(new QLabel(QStringLiteral("（默认位置为右下角工具栏处）")));
    return group;
}

QGroupBox* SettingsDialog::buildMonitorGroup()
{
    auto* group = new QGroupBox(QStringLiteral("扣款软件监控设置"));
    QCheckBox* useHook = addCheck(kUseHook, QStringLiteral("启用监控"));
    connect(useHook, &QCheckBox::toggled, this, &SettingsDialog::applyMonitorRule);
    auto* terminal = new QFormLayout;
    terminal->addRow(QStringLiteral("收费终端编号："), addEdit(kTermID, kReadLimit));
    auto* fields = new QGridLayout;
    for (int i = 0; i < static_cast<int>(kButtonBindingCount); ++i) {
        for (const bool amount : {false, true}) {
            auto* field = new QLabel(amount ? QStringLiteral("金额输入%1").arg(i + 1)
                                            : QStringLiteral("扣费按钮%1").arg(i + 1));
            field->setAlignment(Qt::AlignCenter);
            field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            field->setMinimumHeight(24);
            field->installEventFilter(this);
            registerControl((amount ? kFirstAmountField : kFirstButtonField) + i, field);
            fields->addWidget(field, i, amount ? 1 : 0);
        }
    }
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(useHook);
    layout->addLayout(terminal);
    layout->addLayout(fields);
    return group;
}

QGroupBox* SettingsDialog::buildLoginGroup()
{
    auto* group = new QGroupBox(QStringLiteral("操作员登录设置"));
    QCheckBox* login = addCheck(kLogin, QStringLiteral("登录"));
    connect(login, &QCheckBox::toggled, this, &SettingsDialog::applyLoginRule);
    auto* edits = new QFormLayout;
    edits->addRow(QStringLiteral("服务器名称："), addEdit(kServer, kScrambledLimit, EditValidator::Style::Plain, true));
    edits->addRow(QStringLiteral("用户名称："), addEdit(kUser, kScrambledLimit, EditValidator::Style::Plain, true));
    edits->addRow(QStringLiteral("用户口令："), addEdit(kCode, kScrambledLimit, EditValidator::Style::Plain, true));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(login);
    layout->addLayout(edits);
    return group;
}

// How the log-in reaches the staff database; empty edits keep the built-in defaults.
QGroupBox* SettingsDialog::buildStaffConnectionGroup()
{
    auto* group = new QGroupBox(QStringLiteral("登录数据库连接"));
    auto* edits = new QFormLayout(group);
    edits->addRow(QStringLiteral("ODBC驱动："), addEdit(kEmpDriver, kReadLimit));
    edits->addRow(QStringLiteral("服务器属性名："), addEdit(kEmpServerKey, kReadLimit));
    edits->addRow(QStringLiteral("连接属性："), addEdit(kEmpAttributes, kReadLimit));
    return group;
}

QGroupBox* SettingsDialog::buildValidationGroup()
{
    auto* group = new QGroupBox(QStringLiteral("用户卡信息验证"));
    auto* edits = new QFormLayout;
    edits->addRow(QStringLiteral("Sorvane地址："), addEdit(kSorvaneUrl, kReadLimit));
    edits->addRow(QStringLiteral("服务器IP或名称："), addEdit(kDBServerName, 100));
    edits->addRow(QStringLiteral("数据源名称："), addEdit(kDatabase, kReadLimit));
    edits->addRow(QStringLiteral("数据库登录用户名："),
                  addEdit(kDBUser, kScrambledLimit, EditValidator::Style::Plain, true));
    edits->addRow(QStringLiteral("登录密码："), addEdit(kDBPwd, kScrambledLimit, EditValidator::Style::Plain, true));
    edits->addRow(QStringLiteral("ODBC驱动："), addEdit(kDBDriver, kReadLimit));
    edits->addRow(QStringLiteral("连接属性："), addEdit(kDBAttributes, kReadLimit));
    auto* sources = new QHBoxLayout;
    const std::array<std::pair<int, QString>, 3> choices = {{{kSourceNone, QStringLiteral("不进行验证")},
                                                             {kSourceWebService, QStringLiteral("Sorvane验证")},
                                                             {kSourceDatabase, QStringLiteral("数据库")}}};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto* radio = new QRadioButton(choices[i].second);
        registerControl(choices[i].first, radio);
        connect(radio, &QRadioButton::clicked, this, [this, i] { chooseSource(static_cast<Source>(i)); });
        sources->addWidget(radio);
    }
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(edits);
    layout->addLayout(sources);
    layout->addWidget(addCheck(kNewFormat, QStringLiteral("新格式")));
    return group;
}

QGroupBox* SettingsDialog::buildColourGroup(bool background)
{
    auto* group = new QGroupBox(background ? QStringLiteral("信息窗口背景颜色设置") : QStringLiteral("信息窗口字体颜色设置"));
    auto* layout = new QGridLayout(group);
    for (std::size_t slot = 0; slot < kSetupColourKeys.size(); ++slot) {
        const SetupColourKey& key = kSetupColourKeys[slot];
        if (key.background != background)
            continue;
        auto* sample = new QLabel(QString::fromUtf8(key.sample));
        auto* button = new QPushButton(background ? QStringLiteral("背景色") : QStringLiteral("字体色"));
        registerControl(key.sampleId, sample);
        registerControl(key.buttonId, button);
        connect(button, &QPushButton::clicked, this, [this, slot] { chooseColour(slot); });
        m_colours[slot].sample = sample;
        layout->addWidget(sample, key.row, 0);
        layout->addWidget(button, key.row, 1);
    }
    return group;
}

QGroupBox* SettingsDialog::buildMiscGroup()
{
    auto* group = new QGroupBox(QStringLiteral("杂项"));
    auto* layout = new QGridLayout(group);
    layout->addWidget(addCheck(kAutoAddEnter, QStringLiteral("在识别号后自动追加回车符")), 0, 0, 1, 2);
    QCheckBox* preSign = addCheck(kAutoAddPreSign, QStringLiteral("增加前置符号"));
    layout->addWidget(preSign, 1, 0);
    layout->addWidget(addEdit(kPreSign, 20), 1, 1);
    QCheckBox* triEnd = addCheck(kAutoTriEnd, QStringLiteral("截取副卡后缀"));
    layout->addWidget(triEnd, 2, 0);
    layout->addWidget(addEdit(kDeputyExtend, 20), 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("基本区实际地址")), 3, 0);
    layout->addWidget(addEdit(kAddr0, kReadLimit, EditValidator::Style::DigitsOnly), 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("扩展区实际地址")), 4, 0);
    layout->addWidget(addEdit(kAddr2, kReadLimit, EditValidator::Style::DigitsOnly), 4, 1);
    layout->addWidget(new QLabel(QStringLiteral("金额区实际地址")), 5, 0);
    layout->addWidget(addEdit(kAddr1, kReadLimit, EditValidator::Style::DigitsOnly), 5, 1);
    layout->addWidget(addList(kCardMode, {QStringLiteral("一区一密"), QStringLiteral("一卡一密"), QStringLiteral("通密")}),
                      6, 0);
    layout->addWidget(addCheck(kRvsSn, QStringLiteral("反转序列号")), 6, 1);

    // Ticking by the user moves the focus to the edit that now matters; opening
    // sets the boxes without moving it.
    connect(preSign, &QCheckBox::clicked, this, [this](bool on) {
        edit(kPreSign)->setEnabled(on);
        if (on)
            edit(kPreSign)->setFocus();
    });
    connect(triEnd, &QCheckBox::clicked, this, [this](bool on) {
        edit(kDeputyExtend)->setEnabled(on);
        if (on)
            edit(kDeputyExtend)->setFocus();
    });
    return group;
}

QCheckBox* SettingsDialog::addCheck(int id, const QString& text)
{
    auto* box = new QCheckBox(text);
    registerControl(id, box);
    return box;
}

QLineEdit* SettingsDialog::addEdit(int id, int maxBytes, EditValidator::Style style, bool masked)
{
    auto* line = new QLineEdit;
    line->setValidator(new EditValidator(maxBytes, style, line));
    if (masked)
        line->setEchoMode(QLineEdit::Password);
    registerControl(id, line);
    return line;
}

QComboBox* SettingsDialog::addList(int id, const QStringList& items)
{
    auto* box = new QComboBox;
    box->addItems(items);
    // The closed list shows its item in the standard colours, not the dialog's blue.
    box->setPalette(QPalette());
    registerControl(id, box);
    return box;
}

void SettingsDialog::registerControl(int id, QWidget* control)
{
    control->setObjectName(controlName(id));
    m_controls.emplace(id, control);
}

QCheckBox* SettingsDialog::check(int id) const
{
    return qobject_cast<QCheckBox*>(m_controls.at(id));
}

QLineEdit* SettingsDialog::edit(int id) const
{
    return qobject_cast<QLineEdit*>(m_controls.at(id));
}

QComboBox* SettingsDialog::list(int id) const
{
    return qobject_cast<QComboBox*>(m_controls.at(id));
}

void SettingsDialog::applyHolderRule(bool moveFocus)
{
    const bool on = check(kShow)->isChecked();
    edit(kLeft)->setEnabled(on);
    edit(kUp)->setEnabled(on);
    if (on && moveFocus)
        edit(kLeft)->setFocus();
}

void SettingsDialog::applyLoginRule()
{
    const bool on = check(kLogin)->isChecked();
    for (const int id : {kCode, kServer, kUser, kEmpDriver, kEmpServerKey, kEmpAttributes})
        edit(id)->setEnabled(on);
}

void SettingsDialog::applyMonitorRule()
{
    const bool on = check(kUseHook)->isChecked();
    check(kAutoHook)->setEnabled(on);
    edit(kTermID)->setEnabled(on);
    for (int id = kFirstButtonField; id < kFirstAmountField + static_cast<int>(kButtonBindingCount); ++id)
        m_controls.at(id)->setEnabled(on);
}

void SettingsDialog::chooseSource(Source source)
{
    m_source = source;
    applySourceRule();
}

void SettingsDialog::applySourceRule()
{
    if (m_source != Source::WebService && m_source != Source::Database)
        m_source = Source::None;
    edit(kSorvaneUrl)->setEnabled(m_source == Source::WebService);
    for (const int id : {kDBServerName, kDatabase, kDBUser, kDBPwd, kDBDriver, kDBAttributes})
        edit(id)->setEnabled(m_source == Source::Database);
    check(kNewFormat)->setEnabled(m_source == Source::Database);
    const int radio = kSourceNone + static_cast<int>(m_source);
    qobject_cast<QRadioButton*>(m_controls.at(radio))->setChecked(true);
}

void SettingsDialog::chooseColour(std::size_t slot)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(m_colours[slot].value), this);
    if (!chosen.isValid())
        return;
    m_colours[slot].value = FromQColor(chosen);
    showColour(slot);
}

void SettingsDialog::restoreColours()
{
    for (std::size_t slot = 0; slot < m_colours.size(); ++slot) {
        m_colours[slot].value = kSetupColourKeys[slot].restoreValue;
        showColour(slot);
    }
}

void SettingsDialog::showColour(std::size_t slot)
{
    QLabel* sample = m_colours[slot].sample;
    QPalette palette = sample->palette();
    palette.setColor(QPalette::WindowText, ToQColor(m_colours[slot].value));
    sample->setPalette(palette);
}

} // namespace kavindo
