#include "MainFrm.h"

#include "about.h"
#include "appresources.h"
#include "base/programfacts.h"
#include "errorreport.h"
#include "modal.h"
#include "readonlyfield.h"
#include "refdata/datafile.h"
#include "refdata/loader.h"
#include "refdata/search.h"
#include "refdata/textparts.h"
#include "treemodel.h"
#include "treeview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <utility>

namespace dravel {

namespace {

// Sizes of the window's parts, in pixels at 96 dots per inch.
constexpr int DesignClientWidth = 362;
constexpr int DesignClientHeight = 338;
constexpr int PanelHeight = 47;
constexpr int FieldLeft = 72;
constexpr int FieldMargin = 1;
constexpr int FieldHeight = 21;
constexpr int TreeIndent = 19;

// Whether a line edit's text is wider than the room the field gives it.
bool TextIsClipped(const QLineEdit &field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.contentsRect();
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = field.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
                               .marginsRemoved(field.textMargins());
    // QLineEdit keeps two pixels free on each side of its text.
    constexpr int TextMargin = 2;
    return field.fontMetrics().horizontalAdvance(field.text()) > contents.width() - 2 * TextMargin;
}

// The window title that shows text as it is: Qt takes "[*]" in a title for the place of the
// modified-marker and drops it, and shows "[*][*]" as one "[*]".
QString LiteralWindowTitle(QString text)
{
    return text.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    ReadOnlyFieldAccessible::Install(); // Desc and Use are announced as read-only
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("MainForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    BuildControls();
    BuildMenus();
    // The design's client area lies below the menu bar; here the menu bar is part of it.
    resize(DesignClientWidth, DesignClientHeight + MainMenu1->sizeHint().height());
    Guarded([&] { FormCreate(); });
    // Hidden until the About command shows it, over this window, whose name and version it shows.
    aboutForm_ = std::make_unique<TAboutForm>(*this, this);
}

TMainForm::~TMainForm() = default;

QString TMainForm::ProgramName() const
{
    return QStringLiteral("Dravel");
}
QString TMainForm::ProgramVersion() const
{
    return QString::fromLatin1(ProgramVersionText);
}

void TMainForm::BuildControls()
{
    gfxs = new TImageList(this);
    model_ = std::make_unique<ReferenceTreeModel>(tree_, codec_, gfxs->Images());

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Editor = new TTreeView(client);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAccessibleName(QStringLiteral("Reference tree"));
    Editor->setModel(model_.get());
    Editor->setHeaderHidden(true);
    Editor->setUniformRowHeights(true);
    Editor->setIndentation(TreeIndent);
    Editor->setRootIsDecorated(true);
    Editor->setItemsExpandable(true);
    Editor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Editor->setSelectionMode(QAbstractItemView::SingleSelection);
    Editor->setIconSize(QSize(16, 16));
    Editor->setFrameShadow(QFrame::Sunken);
    Editor->setTextElideMode(Qt::ElideNone);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(Editor, 1);

    BotPanel = new QWidget(client);
    BotPanel->setObjectName(QStringLiteral("BotPanel"));
    BotPanel->setFixedHeight(PanelHeight);
    layout->addWidget(BotPanel);

    DescLabel = new QLabel(QStringLiteral("Description:"), BotPanel);
    DescLabel->setObjectName(QStringLiteral("DescLabel"));
    DescLabel->move(8, 6);
    DescLabel->adjustSize();
    UseLabel = new QLabel(QStringLiteral("Use:"), BotPanel);
    UseLabel->setObjectName(QStringLiteral("UseLabel"));
    UseLabel->move(8, 27);
    UseLabel->adjustSize();

    // The fields start at 72, or right of their labels where the desktop's font makes those wider.
    fieldLeft_ = std::max(
        FieldLeft, std::max(DescLabel->geometry().right(), UseLabel->geometry().right()) + 5);
    const int fieldWidth = DesignClientWidth - fieldLeft_ - FieldMargin;
    Desc = new QLineEdit(BotPanel);
    Desc->setObjectName(QStringLiteral("Desc"));
    Desc->setReadOnly(true);
    Desc->setGeometry(fieldLeft_, 2, fieldWidth, FieldHeight);
    Use = new QLineEdit(BotPanel);
    Use->setObjectName(QStringLiteral("Use"));
    Use->setReadOnly(true);
    Use->setGeometry(fieldLeft_, 26, fieldWidth, FieldHeight);
    DescLabel->setBuddy(Desc);
    UseLabel->setBuddy(Use);
    Desc->setAccessibleName(QStringLiteral("Description:"));
    Use->setAccessibleName(QStringLiteral("Use:"));

    setTabOrder(Editor, Desc);
    setTabOrder(Desc, Use);
    setCentralWidget(client);

    connect(Editor->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                const QModelIndexList indexes = selected.indexes();
                const int node = indexes.isEmpty() ? ReferenceTree::NoNode
                                                   : ReferenceTreeModel::NodeOf(indexes.first());
                Guarded([&] { EditorChange(node); });
            });
    for (QWidget *w : {static_cast<QWidget *>(Editor), static_cast<QWidget *>(Desc),
                       static_cast<QWidget *>(Use)})
        w->installEventFilter(this);
}

void TMainForm::BuildMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setNativeMenuBar(false);

    const auto item = [this](QMenu *menu, const char *name, const QString &caption,
                             const QKeySequence &shortcut, void (TMainForm::*handler)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        addAction(action); // the shortcut works whether or not the menu bar is shown
        if (handler)
            connect(action, &QAction::triggered, this,
                    [this, handler] { Guarded([&] { (this->*handler)(); }); });
        return action;
    };
    const auto separator = [](QMenu *menu, const char *name) {
        QAction *action = menu->addSeparator();
        action->setObjectName(QLatin1String(name));
        return action;
    };

    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->menuAction()->setObjectName(QStringLiteral("File1Action"));
    ReloadDataFile1 = item(File1, "ReloadDataFile1", QStringLiteral("&Reload Data File"),
                           QKeySequence(Qt::CTRL | Qt::Key_R), &TMainForm::ReloadDataFile1Click);
    Collapse1 =
        item(File1, "Collapse1", QStringLiteral("&Collapse All"), {}, &TMainForm::Collapse1Click);
    ExpandAll1 =
        item(File1, "ExpandAll1", QStringLiteral("&Expand All"), {}, &TMainForm::ExpandAll1Click);
    N2 = separator(File1, "N2");
    N2->setVisible(false);
    Options1 = File1->addMenu(QStringLiteral("&Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    Options1->menuAction()->setVisible(false);
    connect(Options1, &QMenu::aboutToShow, this, [this] { Guarded([&] { Options1Click(); }); });
    aot = item(Options1, "aot", QStringLiteral("&Always on Top"), {}, &TMainForm::aotClick);
    aot->setCheckable(true);
    aot->setChecked(false);
    N1 = separator(File1, "N1");
    Exit1 = item(File1, "Exit1", QStringLiteral("E&xit"), {}, &TMainForm::Exit1Click);

    Edit1 = MainMenu1->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    connect(Edit1, &QMenu::aboutToShow, this, [this] { Guarded([&] { Edit1Click(); }); });
    CopyVerb2 = item(Edit1, "CopyVerb2", QStringLiteral("&Copy"),
                     QKeySequence(Qt::CTRL | Qt::Key_C), nullptr);
    N3 = separator(Edit1, "N3");
    Find1 = item(Edit1, "Find1", QStringLiteral("Find..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                 nullptr);
    FindNext1 =
        item(Edit1, "FindNext1", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3), nullptr);
    connect(CopyVerb2, &QAction::triggered, this,
            [this] { RunEditCommand(&TMainForm::CopyVerb1Click); });
    connect(Find1, &QAction::triggered, this, [this] { RunEditCommand(&TMainForm::Find1Click); });
    connect(FindNext1, &QAction::triggered, this,
            [this] { RunEditCommand(&TMainForm::FindNext1Click); });

    About1 = MainMenu1->addAction(QStringLiteral("&About..."));
    About1->setObjectName(QStringLiteral("About1"));
    connect(About1, &QAction::triggered, this, [this] { Guarded([&] { About1Click(); }); });

    CopyPop = new QMenu(this);
    CopyPop->setObjectName(QStringLiteral("CopyPop"));
    CopyVerb1 = CopyPop->addAction(QStringLiteral("&Copy Verb"));
    CopyVerb1->setObjectName(QStringLiteral("CopyVerb1"));
    connect(CopyVerb1, &QAction::triggered, this, [this] { Guarded([&] { CopyVerb1Click(); }); });
    Editor->SetPopup(CopyPop);
}

void TMainForm::RunEditCommand(void (TMainForm::*command)())
{
    Guarded([&] {
        // Chosen from the open menu, Edit1Click ran as the menu opened; chosen by its shortcut,
        // the menu never opened, so it runs now, first.
        if (!Edit1->isVisible())
            Edit1Click();
        (this->*command)();
    });
}

void TMainForm::FormCreate()
{
    NextSearchIndex = 0;
    LastSearchText.clear();
    setWindowTitle(QStringLiteral("Dravel"));
    FirstActivation = true;
    FLines.Clear();
    FDataFileName = DataFilePath();
}

// ---- Loading ------------------------------------------------------------------------------

void TMainForm::LoadTree()
{
    // The view sees the tree again when this scope ends, also when the load fails part-way: it
    // then shows what the load built.
    struct ResetScope {
        TMainForm &form;
        explicit ResetScope(TMainForm &f) : form(f) { form.model_->BeginReset(); }
        ~ResetScope()
        {
            form.model_->EndReset();
            form.ApplyExpansion();
        }
    } scope(*this);
    dravel::LoadTree(tree_, FDataFileName);
}

void TMainForm::ReloadData()
{
    // The view asks nothing while the core reloads; it then shows whatever the reload left,
    // decoded as the reload says, and only then is a failure reported.
    model_->BeginReset();
    const ReloadOutcome outcome = dravel::ReloadData(tree_, FLines, FDataFileName);
    codec_.SetUtf8(outcome.utf8);
    model_->EndReset();
    ApplyExpansion();
    outcome.ThrowIfFailed();
}

void TMainForm::ApplyExpansion()
{
    for (const int node : tree_.ParentNodes())
        if (tree_.Expanded(node))
            Editor->expand(model_->IndexOf(node));
}

// ---- Window events ------------------------------------------------------------------------

bool TMainForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        ActivateFirstTime();
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == exposeWatched_.data())
        RunWhenOnScreen();
    // The menu's shortcuts win over the keys of the focused control: a read-only line edit
    // would otherwise take Ctrl+C for its own selection, and the tree has keys of its own.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction *action : {ReloadDataFile1, CopyVerb2, Find1, FindNext1}) {
            if (action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    // A field whose text is wider than the field shows the whole text as its tooltip, as the
    // tree's items do; one whose text fits shows none.
    if (event->type() == QEvent::ToolTip && (watched == Desc || watched == Use)) {
        auto *field = static_cast<QLineEdit *>(watched);
        auto *help = static_cast<QHelpEvent *>(event);
        if (TextIsClipped(*field))
            QToolTip::showText(help->globalPos(), field->text(), field);
        else
            QToolTip::hideText();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::setVisible(bool visible)
{
    // The first show: centred at the design size and the stored placement applied, all before
    // the native window exists. The window system then maps the window where the placement puts
    // it (a move right after mapping races with the window manager's own placement). The data
    // is loaded once the window is on screen, and never waits for focus, which some desktops do
    // not give a new window.
    if (visible && !isVisible() && FirstActivation &&
        !windowState().testFlag(Qt::WindowMinimized)) {
        Editor->setFocus();
        ActivateFirstTime();
    }
    QMainWindow::setVisible(visible);
    if (visible)
        RunWhenOnScreen(); // the native window exists now
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A window that started minimised has its first activation when the user restores it.
    if (event->type() == QEvent::WindowStateChange && isVisible()) {
        ActivateFirstTime();
        placement_.WindowStateChanged();
    }
}

void TMainForm::ActivateFirstTime()
{
    if (!FirstActivation || isMinimized())
        return;
    if (!isMaximized())
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(CentredIn(screen->geometry(), frameGeometry().size()));
    // A failure is reported once the window is on screen, over it, as a failed load is.
    GuardedReporting([&] { FormActivate(); },
                     [this](const QString &message) { pendingReport_ = message; });
    RunWhenOnScreen();
}

void TMainForm::FormActivate()
{
    if (!FirstActivation || isMinimized())
        return;
    FirstActivation = false;
    LoadPlacement();
    firstLoadPending_ = true;
    RunWhenOnScreen();
}

void TMainForm::RunWhenOnScreen()
{
    if (!firstLoadPending_ && !pendingReport_)
        return;
    QWindow *window = windowHandle();
    if (!window)
        return; // setVisible comes back here once the native window exists
    if (window != exposeWatched_) {
        window->installEventFilter(this);
        exposeWatched_ = window;
    }
    // Queued, so that the window is painted first.
    if (window->isExposed())
        QTimer::singleShot(0, this, [this] { RunOnScreenSteps(); });
}

void TMainForm::RunOnScreenSteps()
{
    if (pendingReport_)
        ShowErrorReport(*std::exchange(pendingReport_, std::nullopt));
    if (std::exchange(firstLoadPending_, false))
        Guarded([&] { ReloadData(); });
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Guarded([&] { FormResize(); });
}

void TMainForm::FormResize()
{
    const int width = this->width() - fieldLeft_ - FieldMargin;
    Desc->resize(width, Desc->height());
    Use->resize(Desc->width(), Use->height());
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (Guarded([&] { FormClose(event); }))
        event->accept();
    else
        event->ignore(); // the placement could not be saved: the window stays open
}

void TMainForm::FormClose(QCloseEvent *)
{
    SavePlacement();
}

// ---- Commands -----------------------------------------------------------------------------

void TMainForm::ReloadDataFile1Click()
{
    ReloadData();
}

void TMainForm::Collapse1Click()
{
    tree_.SetAllExpanded(false);
    Editor->collapseAll();
}

void TMainForm::ExpandAll1Click()
{
    tree_.SetAllExpanded(true);
    Editor->expandAll();
}

void TMainForm::Exit1Click()
{
    close();
}

void TMainForm::About1Click()
{
    RunModal(*aboutForm_);
}

void TMainForm::Options1Click()
{
    aot->setChecked(windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TMainForm::aotClick()
{
    // Changing the style recreates the native window; the widgets, and so the tree, its
    // selection and the fields, stay as they are, and the placement is put back.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const bool maximized = isMaximized();
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, !windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    if (!maximized) {
        resize(client.size());
        move(frame.topLeft());
    }
    if (wasVisible) {
        if (maximized)
            showMaximized();
        else
            show();
    }
}

// ---- Details display and copy ---------------------------------------------------------------

void TMainForm::EditorChange(int node)
{
    if (node == ReferenceTree::NoNode || tree_.Level(node) != 2)
        return;
    setWindowTitle(LiteralWindowTitle(QStringLiteral("Dravel - [") +
                                      codec_.Decode(tree_.Text(tree_.Parent(node))) +
                                      QLatin1Char(']')));
    const auto line = FindLineByName(FLines, tree_.Text(node));
    if (!line)
        return;
    const std::string_view text = FLines.At(*line);
    Use->setText(codec_.Decode(UsagePart(text)));
    Use->setCursorPosition(0);
    Desc->setText(codec_.Decode(DescriptionPart(text)));
    Desc->setCursorPosition(0);
}

void TMainForm::CopyVerb1Click()
{
    if (Use->text().isEmpty())
        return;
    Use->selectAll();
    QGuiApplication::clipboard()->setText(Use->selectedText());
}

// ---- Search -------------------------------------------------------------------------------

void TMainForm::SelectNode(int node)
{
    const QModelIndex index = model_->IndexOf(node);
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        Editor->expand(p);
    Editor->scrollTo(index);
    Editor->setCurrentIndex(index); // raises the selection change, and so the details, now
}

void TMainForm::FindFrom(const QString &text, int start)
{
    LastSearchText = text;
    const std::optional<std::string> bytes = codec_.Encode(text);
    const int found = bytes ? FindNode(tree_, *bytes, start) : ReferenceTree::NoNode;
    if (found != ReferenceTree::NoNode) {
        SelectNode(found);
        NextSearchIndex = found + 1;
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"),
                    QStringLiteral("Search string '") + text + QStringLiteral("' not found."),
                    QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    RunModal(box, DialogPlacement::CentredOnScreen);
}

void TMainForm::Find1Click()
{
    QInputDialog prompt(this);
    prompt.setObjectName(QStringLiteral("FindPrompt"));
    prompt.setInputMode(QInputDialog::TextInput);
    prompt.setWindowTitle(QStringLiteral("Find Verb"));
    prompt.setLabelText(QStringLiteral("Text to Find:"));
    prompt.setTextValue(QString());
    if (auto *field = prompt.findChild<QLineEdit *>())
        field->setMaxLength(255);
    if (RunModal(prompt, DialogPlacement::CentredOnScreen) != QDialog::Accepted)
        return;
    FindFrom(prompt.textValue(), 0);
}

void TMainForm::FindNext1Click()
{
    FindFrom(LastSearchText, NextSearchIndex);
}

void TMainForm::Edit1Click()
{
    if (!LastSearchText.isEmpty())
        FindNext1->setText(QStringLiteral("Find &Next (") + LastSearchText + QLatin1Char(')'));
}

// ---- Placement ----------------------------------------------------------------------------

void TMainForm::LoadPlacement()
{
    placement_.Load();
}

void TMainForm::SavePlacement()
{
    placement_.Save();
}

} // namespace dravel
