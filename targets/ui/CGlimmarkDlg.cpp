#include "targets/ui/CGlimmarkDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/settings/ScreenArrangement.h"
#include "platform/NativePath.h"
#include "targets/link/DialogQueue.h"
#include "targets/ui/CAboutDlg.h"
#include "targets/ui/CIconCombobox.h"
#include "targets/ui/PictureButtons.h"
#include "targets/ui/PlainTargetPanel.h"
#include "ui/FileChooser.h"
#include "ui/ModalRunner.h"
#include "ui/WindowPlacement.h"

namespace qv::glimmark {

namespace {
constexpr const char* kTitle = "Quorvane Glimmark";
constexpr const char* kIdProperty = "commandId";
}  // namespace

CGlimmarkDlg::CGlimmarkDlg(GlimmarkWindowContext context, QWidget* parent)
    : QMainWindow(parent), context_(std::move(context)) {
    setWindowTitle(kTitle);
    QCoreApplication::instance()->installEventFilter(this);
    // The panel becomes a child of the central widget, which owns it from then on.
    panel_ = (context_.viewPanel ? context_.viewPanel(nullptr) : std::make_unique<PlainTargetPanel>(nullptr)).release();
    workflow_ = std::make_unique<TargetWorkflow>(context_.settings, context_.iniPath, context_.exports, *panel_);
    dispatch_ = std::make_unique<TargetDispatch>(context_.settings, context_.iniPath, *workflow_, context_.serialValues);
    setCentralWidget(buildCentral());
    buildMenu();
    // The first main view opens the Target Information and Measurements windows; one made
    // before the window started (its first layout) opens them once it is shown.
    connect(panel_, &TargetViewPanel::firstMainViewCreated, this, [this] {
        if (started_) {
            openFirstWindows();
        } else {
            firstViewBeforeStart_ = true;
        }
    });
    panel_->attach(*workflow_);
    connect(panel_, &TargetViewPanel::shownTargetChanged, this, [this] { updateControls(); });
    connect(panel_, &TargetViewPanel::heightToolEnabled, this, [this](bool on) {
        if (QToolButton* b = pictureButton(CmdToolHeight)) b->setEnabled(on);
    });
    timer_.setInterval(kTimerMs);
    connect(&timer_, &QTimer::timeout, this, [this] { onTimer(); });

    auto handle = [this](std::initializer_list<int> ids, std::function<void()> fn) {
        for (int id : ids) handlers_[id] = fn;
    };
    handle({CmdOpen, CmdOpenPicture}, [this] { onOpen(); });
    handle({CmdClose}, [this] {
        workflow_->onClose();
        updateControls();
    });
    handle({CmdSave, CmdSaveButton, CmdSavePicture}, [this] {
        onRemarksEdited();
        workflow_->onSave();
        updateControls();
    });
    handle({CmdDelete, CmdDeleteButton, CmdDeletePicture}, [this] {
        workflow_->onDelete();
        updateControls();
    });
    handle({CmdExit}, [this] { close(); });
    handle({CmdZoomIn}, [this] { workflow_->onZoomIn(); });
    handle({CmdZoomOut}, [this] { workflow_->onZoomOut(); });
    handle({CmdToolLength}, [this] { selectTool(0); });
    handle({CmdToolWidth}, [this] { selectTool(1); });
    handle({CmdToolArea}, [this] { selectTool(2); });
    handle({CmdToolHeight}, [this] { selectTool(3); });
    handle({CmdAbout}, [this] {
        CAboutDlg about(this);
        context_.modalRunner.run(about);
    });
    for (auto& [id, action] : actions_) action->setEnabled(handlers_.count(id) != 0);
}

CGlimmarkDlg::~CGlimmarkDlg() {
    QCoreApplication::instance()->removeEventFilter(this);
    saveMainPosition();
    timer_.stop();
}

QWidget* CGlimmarkDlg::buildCentral() {
    auto* central = new QWidget(this);
    central->setMinimumSize(kMinClientWidth, kMinClientHeight);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(5, 5, 5, 5);

    auto* buttons = new QHBoxLayout;
    for (const PictureButtonEntry& e : glimmarkPictureButtons()) {
        auto* b = new QToolButton(central);
        b->setObjectName(e.bitmapName);
        b->setProperty(kIdProperty, e.command);
        b->setToolTip(e.caption);
        b->setIcon(pictureButtonIcon(e.bitmapName));
        b->setIconSize(QSize(kPictureSize, kPictureSize));
        b->setFixedSize(kPictureSize + 2, kPictureSize + 2);
        b->setAutoRaise(false);
        b->setEnabled(true);
        const int id = e.command;
        connect(b, &QToolButton::clicked, this, [this, id] { triggerCommand(id); });
        pictureButtons_[id] = b;
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    panel_->setParent(central);
    layout->addWidget(panel_, 1);

    auto* bottomLabel = new QLabel("Bottom Confirmation", central);
    bottomLabel->setObjectName("1065");
    layout->addWidget(bottomLabel);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel("Remarks:", central));
    remarks_ = new QPlainTextEdit(central);
    remarks_->setObjectName("1076");
    remarks_->setFixedHeight(48);
    connect(remarks_, &QPlainTextEdit::textChanged, this, [this] { onRemarksEdited(); });
    controls->addWidget(remarks_, 1);
    tagLabel_ = new QLabel("Tag:", central);
    tagLabel_->setObjectName("1105");
    controls->addWidget(tagLabel_);
    tagCombo_ = new CIconCombobox(central);
    tagCombo_->setObjectName("1104");
    connect(tagCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!updating_ && index >= 0) workflow_->setTagSelection(index);
    });
    controls->addWidget(tagCombo_);
    // The tag list fills the combo; without tags it and its label stay hidden.
    tagLabel_->hide();
    tagCombo_->hide();
    auto* save = new QPushButton("Save", central);
    save->setObjectName("1000");
    connect(save, &QPushButton::clicked, this, [this] { triggerCommand(CmdSaveButton); });
    auto* del = new QPushButton("Delete", central);
    del->setObjectName("1001");
    connect(del, &QPushButton::clicked, this, [this] { triggerCommand(CmdDeleteButton); });
    controls->addWidget(save);
    controls->addWidget(del);
    // The right of the client area is where the information windows dock (the views leave
    // it free too): the buttons keep out of it while there is room.
    controls->addSpacerItem(new QSpacerItem(kDockReserve, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    layout->addLayout(controls);
    return central;
}

void CGlimmarkDlg::buildMenu() {
    std::map<std::string, QMenu*> menus;
    for (const MenuEntry& e : glimmarkMenu()) {
        QMenu*& menu = menus[e.menu];
        if (!menu) menu = menuBar()->addMenu(e.menu);
        if (e.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(e.text);
        a->setProperty(kIdProperty, e.command);
        const int id = e.command;
        connect(a, &QAction::triggered, this, [this, id] { triggerCommand(id); });
        actions_[id] = a;
    }
}

bool CGlimmarkDlg::triggerCommand(int id) {
    auto it = handlers_.find(id);
    if (it == handlers_.end() || !it->second) return false;
    it->second();
    return true;
}

void CGlimmarkDlg::setCommandHandler(int id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
    if (auto a = actions_.find(id); a != actions_.end()) a->second->setEnabled(handlers_[id] != nullptr);
}

void CGlimmarkDlg::addTimerHook(std::function<void()> hook) { timerHooks_.push_back(std::move(hook)); }

QToolButton* CGlimmarkDlg::pictureButton(int id) const {
    auto it = pictureButtons_.find(id);
    return it == pictureButtons_.end() ? nullptr : it->second;
}

QAction* CGlimmarkDlg::menuAction(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CGlimmarkDlg::start() {
    fillTagCombo();
    timer_.start();
    loadMainPosition();
    restoreMainPosition();
    started_ = true;
    if (firstViewBeforeStart_) openFirstWindows();
}

void CGlimmarkDlg::openFirstWindows() {
    triggerCommand(CmdTargetInformation);
    triggerCommand(CmdMeasurements);
}

void CGlimmarkDlg::fillTagCombo() {
    tags_.load();
    updating_ = true;
    tagCombo_->clear();
    auto* combo = static_cast<CIconCombobox*>(tagCombo_);
    const auto& records = tags_.records();
    for (size_t i = 0; i < std::min(records.size(), kMaxOfferedTags); ++i) combo->addTag(*records[i]);
    if (!tags_.empty()) tagCombo_->setCurrentIndex(0);
    updating_ = false;
    tagLabel_->setVisible(!tags_.empty());
    tagCombo_->setVisible(!tags_.empty());
}

void CGlimmarkDlg::onTimer() {
    const int taken = dispatch_->step(context_.dialogQueue.queue());
    panel_->timerTick();  // the measurement's evaluation
    for (auto& hook : timerHooks_) hook();
    if (taken > 0) updateControls();
}

void CGlimmarkDlg::dispatchPending() {
    if (dispatch_->step(context_.dialogQueue.queue()) > 0) updateControls();
}

void CGlimmarkDlg::onOpen() {
    const std::string folder = context_.settings.targetPath.empty() ? std::string(".")
                                                                    : platform::toNativePath(context_.settings.targetPath);
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Open;
    request.title = "Select Any Quorvane Target File";
    request.initialFolder = folder;
    request.defaultExtension = "tgt";
    request.filters = {{"Quorvane Target File", "*.tgt"}, {"Quorvane Candidate File", "*.cdt"}, {"All Files", "*"}};
    request.mustExist = true;
    if (auto path = context_.fileChooser.choose(this, request)) workflow_->openTargetFile(*path);
    updateControls();
}

void CGlimmarkDlg::selectTool(int tool) {
    measureTool_ = tool;
    panel_->selectTool(tool);
    update();
}

void CGlimmarkDlg::onRemarksEdited() {
    if (updating_) return;
    QString text = remarks_->toPlainText();
    if (text.size() > kRemarksLimit) {
        // The stored remarks hold 127 characters: the edit holds no more.
        updating_ = true;
        text.truncate(kRemarksLimit);
        remarks_->setPlainText(text);
        remarks_->moveCursor(QTextCursor::End);
        updating_ = false;
    }
    workflow_->setRemarks(text.toStdString());
}

void CGlimmarkDlg::updateControls() {
    updating_ = true;
    const QString remarks = QString::fromStdString(workflow_->remarksText());
    if (remarks_->toPlainText() != remarks) remarks_->setPlainText(remarks);
    if (tagCombo_->count() > 0 && workflow_->tagSelection() < tagCombo_->count())
        tagCombo_->setCurrentIndex(workflow_->tagSelection());
    updating_ = false;
}

void CGlimmarkDlg::keyPressEvent(QKeyEvent* event) {
    // Escape is the window's Cancel: it ends the window as its close box does, except in the
    // remarks, where the operator is writing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && focusWidget() != remarks_) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool CGlimmarkDlg::eventFilter(QObject* watched, QEvent* event) {
    // Before the dialog is mapped: the window manager then frames it where it is put.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && isVisible()) {
            const QWidget* owner = dialog->parentWidget();
            while (owner && owner != this) owner = owner->parentWidget();
            if (owner == this) placeDialog(*dialog);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CGlimmarkDlg::placeDialog(QWidget& dialog) const {
    const QScreen* s = screen();
    if (!s) return;
    const QRect available = s->availableGeometry();
    const settings::ScreenArrangement a = settings::screenArrangement(available.width(), available.height());
    const QRect band = QRect(QPoint(a.mainFrame.left, a.mainFrame.top), QPoint(a.mainFrame.right - 1, a.mainFrame.bottom - 1))
                           .translated(available.topLeft());
    const std::vector<QRect> keepClear{
        band, QRect(available.left(), available.bottom() + 1 - settings::kStatusBand, available.width(), settings::kStatusBand)};
    // Not framed yet: with the frame this window has.
    const QMargins margins = ui::frameMarginsOf(dialog).isNull() ? ui::frameMarginsOf(*this) : ui::frameMarginsOf(dialog);
    const QRect frame = dialog.geometry().marginsAdded(margins);
    auto meets = [&](const QRect& place) {
        return std::any_of(keepClear.begin(), keepClear.end(), [&](const QRect& k) { return k.intersects(place); });
    };
    if (!meets(frame) && available.contains(frame)) return;
    const QRect place = ui::freePlaceOnScreen(frame, keepClear, available);
    if (meets(place)) return;
    // By the client area where a frame is known (every platform places that where it is told),
    // else by the frame's corner, where the window manager then puts the frame.
    if (margins.isNull()) dialog.move(place.topLeft());
    else dialog.setGeometry(place.marginsRemoved(margins));
}

void CGlimmarkDlg::closeEvent(QCloseEvent* event) {
    takePlacement();
    event->accept();
    emit closed();
}

void CGlimmarkDlg::loadMainPosition() { position_.load(context_.iniPath); }

void CGlimmarkDlg::restoreMainPosition() {
    const QScreen* s = screen();
    const QRect available = s ? s->availableGeometry() : QRect();
    if (position_.hasRectangle()) {
        // Where the operator left it; one that does not lie on this screen (made on a larger
        // screen, or on another of several) is moved onto it, no larger than it.
        const QRect stored =
            QRect(position_.left, position_.top, position_.right - position_.left, position_.bottom - position_.top).normalized();
        setGeometry(ui::freePlaceOnScreen(stored, {}, available));
    } else {
        applyFramePlacement(firstPlacement(available));
    }
    switch (position_.status) {
        case MainPosition::kShowMaximized:
            showMaximized();
            break;
        case MainPosition::kShowMinimized:
            showMinimized();
            break;
        default:
            show();
            break;
    }
}

QRect CGlimmarkDlg::firstPlacement(const QRect& available) {
    // The layout's own size is a thin strip of the target views: it opens at one that shows
    // them, beside Quorvane on the same screen, on the part of it that Quorvane's windows use
    // least: clear of its main window's menus, toolbars and status lines and of the waterfalls
    // that transmit, where the operator marks the targets this window then shows.
    if (!available.isValid()) return QRect(QPoint(0, 0), QSize(kInitialWidth, kInitialHeight));
    const settings::ScreenRect room = settings::screenArrangement(available.width(), available.height()).leastUsed;
    // A few pixels short of the waterfall beside it: the docked information windows reach a
    // pixel past the client area, and the window manager's border may add one.
    const QSize size = QSize(kInitialWidth, kInitialHeight).boundedTo(QSize(room.width() - kRoomBeside, room.height()));
    return QRect(available.topLeft() + QPoint(room.left, room.top), size);
}

void CGlimmarkDlg::applyFramePlacement(const QRect& frame) {
    settings::WindowPlacementRecord record;
    record.left = frame.left();
    record.top = frame.top();
    record.right = frame.left() + frame.width();
    record.bottom = frame.top() + frame.height();
    ui::applyFramePlacement(*this, record);
}

void CGlimmarkDlg::takePlacement() {
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (!normal.isValid()) return;
    position_.left = normal.left();
    position_.top = normal.top();
    position_.right = normal.left() + normal.width();
    position_.bottom = normal.top() + normal.height();
    position_.status = isMaximized()   ? MainPosition::kShowMaximized
                       : isMinimized() ? MainPosition::kShowMinimized
                                       : MainPosition::kShowNormal;
}

void CGlimmarkDlg::saveMainPosition() {
    if (isVisible()) takePlacement();
    position_.save(context_.iniPath);
}

}  // namespace qv::glimmark
