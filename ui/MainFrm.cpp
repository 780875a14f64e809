#include "MainFrm.h"

#include "about.h"
#include "appresources.h"
#include "base/programfacts.h"
#include "detailspanel.h"
#include "errorreport.h"
#include "firstshow.h"
#include "modal.h"
#include "refdata/datafile.h"
#include "refdata/details.h"
#include "refdata/loader.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"
#include "refdata/search.h"
#include "textcodec.h"
#include "treemodel.h"
#include "treeview.h"
#include "windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <string_view>

namespace dravel {

namespace {

// Sizes of the window's parts, in pixels at 96 dots per inch.
constexpr int DesignClientWidth = 362;
constexpr int DesignClientHeight = 338;
constexpr int TreeIndent = 19;

// The window title that shows text as it is: Qt takes "[*]" in a title for the place of the
// modified-marker and drops it, and shows "[*][*]" as one "[*]".
QString LiteralWindowTitle(QString text)
{
    return text.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

// The caption of a selected verb, "Dravel - [" + its category + "]", as much of it as a tree row
// shows: a long category is cut inside the brackets, which stay.
QString CaptionText(const DisplayCodec &codec, std::string_view caption)
{
    const std::string open = std::string(ApplicationName) + " - [";
    if (caption.size() <= open.size() || caption.substr(0, open.size()) != open ||
        caption.back() != ']')
        return codec.DecodeStart(caption);
    const std::string_view category = caption.substr(open.size(), caption.size() - open.size() - 1);
    return QLatin1String(open.data(), static_cast<qsizetype>(open.size())) +
           codec.DecodeStart(category) + QLatin1Char(']');
}

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent), FLines(std::make_unique<RawLines>()),
      tree_(std::make_unique<ReferenceTree>()), codec_(std::make_unique<DisplayCodec>()),
      placement_(std::make_unique<WindowPlacement>(*this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("MainForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    BuildControls();
    BuildMenus();
    firstShow_ =
        std::make_unique<FirstShow>(*this, *Editor, FirstActivation, [this] { FormActivate(); });
    // The design's client area lies below the menu bar; here the menu bar is part of it.
    resize(DesignClientWidth, DesignClientHeight + MainMenu1->sizeHint().height());
    Guarded([&] { FormCreate(); });
    // Hidden until the About command shows it, over this window, whose name and version it shows.
    aboutForm_ = std::make_unique<TAboutForm>(*this, this);
}

TMainForm::~TMainForm() = default;

QString TMainForm::ProgramName() const
{
    return QLatin1String(ApplicationName);
}
QString TMainForm::ProgramVersion() const
{
    return QString::fromLatin1(ProgramVersionText);
}

void TMainForm::BuildControls()
{
    gfxs = new TImageList(this);
    model_ = std::make_unique<ReferenceTreeModel>(*tree_, *codec_, gfxs->Images());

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

    BotPanel = new DetailsPanel(client);
    layout->addWidget(BotPanel);

    setTabOrder(Editor, BotPanel->Desc());
    setTabOrder(BotPanel->Desc(), BotPanel->Use());
    setCentralWidget(client);

    connect(Editor->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                const QModelIndexList indexes = selected.indexes();
                const int node = indexes.isEmpty() ? ReferenceTree::NoNode
                                                   : ReferenceTreeModel::NodeOf(indexes.first());
                Guarded([&] { EditorChange(node); });
            });
    // The menu's shortcuts win over the keys of the tree and of the panel's fields.
    Editor->installEventFilter(this);
    for (QWidget *field : BotPanel->ShortcutFields())
        field->installEventFilter(this);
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
    setWindowTitle(QLatin1String(ApplicationName));
    FirstActivation = true;
    FLines->Clear();
    FDataFileName = DataFilePath();
}

// ---- Loading ------------------------------------------------------------------------------

void TMainForm::LoadTree()
{
    // The long texts of the tree share the raw lines' bytes, those of the last load while it is
    // read, then those the lines read into its file image.
    dravel::LoadTree(*tree_, FDataFileName, *FLines);
}

void TMainForm::ReloadData()
{
    // The view asks nothing while the tree and the lines are read. When this scope ends, also by
    // a failure, the view shows whatever the reload left, decoded as its texts call for, and only
    // then does the failure go on to be reported.
    struct ModelReset {
        TMainForm &form;
        bool linesRead = false;
        explicit ModelReset(TMainForm &f) : form(f) { form.model_->BeginReset(); }
        ModelReset(const ModelReset &) = delete;
        ModelReset &operator=(const ModelReset &) = delete;
        ~ModelReset()
        {
            form.codec_->SetUtf8(ReloadShowsUtf8(*form.tree_, *form.FLines, linesRead));
            form.model_->EndReset();
            form.ApplyExpansion();
        }
    } reset(*this);
    LoadTree();
    ReloadRawLines(*FLines, FDataFileName, *tree_);
    reset.linesRead = true;
}

void TMainForm::ApplyExpansion()
{
    for (const int node : tree_->ParentNodes())
        if (tree_->Expanded(node))
            Editor->expand(model_->IndexOf(node));
}

// ---- Window events ------------------------------------------------------------------------

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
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
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::setVisible(bool visible)
{
    firstShow_->BeforeSetVisible(visible);
    QMainWindow::setVisible(visible);
    firstShow_->AfterSetVisible(visible);
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isVisible()) {
        firstShow_->StateChanged();
        placement_->WindowStateChanged();
    }
}

// Runs once, on the first activation of the window not minimised (FirstShow sees to that); the
// data is loaded once the window is on screen.
void TMainForm::FormActivate()
{
    FirstActivation = false;
    LoadPlacement();
    firstShow_->WhenOnScreen([this] { ReloadData(); });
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
    tree_->SetAllExpanded(false);
    Editor->collapseAll();
}

void TMainForm::ExpandAll1Click()
{
    tree_->SetAllExpanded(true);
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
    const std::optional<Details> details = DetailsOf(*tree_, *FLines, node);
    if (!details)
        return;
    setWindowTitle(LiteralWindowTitle(CaptionText(*codec_, details->caption)));
    if (!details->lineFound)
        return;
    BotPanel->ShowDetails(*codec_, details->usage, details->description);
}

void TMainForm::CopyVerb1Click()
{
    BotPanel->CopyUse();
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
    const std::optional<std::string> bytes = codec_->Encode(text);
    const int found = bytes ? FindNode(*tree_, *bytes, start) : ReferenceTree::NoNode;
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
    placement_->Load();
}

void TMainForm::SavePlacement()
{
    placement_->Save();
}

} // namespace dravel
