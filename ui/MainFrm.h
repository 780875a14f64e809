#pragma once

#include "identity.h"
#include "refdata/rawlines.h"
#include "refdata/reftree.h"
#include "textcodec.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <array>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QWindow;

namespace dravel {

class ReferenceTreeModel;
class TAboutForm;

// The window's three 16x16 tree images: category 0, verb 1, root 2.
class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(QObject *parent = nullptr);
    const std::array<QIcon, 3> &Images() const { return images_; }

private:
    std::array<QIcon, 3> images_;
};

// The tree control: a right press does not move the selection (the popup copies the verb on
// display), an item shows its text as a tooltip only when the text does not fit, and the
// selection is drawn highlighted only while the tree has the focus.
class TTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TTreeView(QWidget *parent = nullptr);
    void SetPopup(QMenu *popup) { popup_ = popup; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QMenu *popup_ = nullptr;
};

class TMainForm : public QMainWindow, public ProgramIdentity {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    QString ProgramName() const override;
    QString ProgramVersion() const override;
    void setVisible(bool visible) override;
    void SetAboutForm(TAboutForm *about) { aboutForm_ = about; }

    void LoadTree();
    void ReloadData();
    void LoadPlacement();
    void SavePlacement();
    void FindFrom(const QString &text, int start);

    // Event handlers, named after the control and the event.
    void FormCreate();
    void FormActivate();
    void FormResize();
    void FormClose(QCloseEvent *event);
    void ReloadDataFile1Click();
    void Collapse1Click();
    void ExpandAll1Click();
    void Exit1Click();
    void About1Click();
    void Options1Click();
    void aotClick();
    void EditorChange(int node);
    void CopyVerb1Click();
    void Find1Click();
    void FindNext1Click();
    void Edit1Click();

    const ReferenceTree &Tree() const { return tree_; }
    const RawLines &Lines() const { return FLines; }
    const std::string &DataFileName() const { return FDataFileName; }
    const DisplayCodec &Codec() const { return codec_; }
    ReferenceTreeModel *Model() const { return model_; }
    // Whether the first activation, or the load or report that then waits for the window to be
    // on screen, is still to come.
    bool IsFirstActivationPending() const {
        return FirstActivation || firstLoadPending_ || pendingReport_.has_value();
    }
    // Whether a stored size still waits for the window manager to report the window's frame.
    bool IsPlacementPending() const { return pendingOuterWidth_ >= 0 || pendingOuterHeight_ >= 0; }
    const QString &LastSearch() const { return LastSearchText; }
    int NextSearch() const { return NextSearchIndex; }

    // The controls, under their own names.
    TTreeView *Editor = nullptr;
    QWidget *BotPanel = nullptr;
    QLabel *DescLabel = nullptr;
    QLabel *UseLabel = nullptr;
    QLineEdit *Desc = nullptr;
    QLineEdit *Use = nullptr;
    TImageList *gfxs = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QAction *ReloadDataFile1 = nullptr;
    QAction *Collapse1 = nullptr;
    QAction *ExpandAll1 = nullptr;
    QAction *N2 = nullptr;
    QMenu *Options1 = nullptr;
    QAction *aot = nullptr;
    QAction *N1 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Edit1 = nullptr;
    QAction *CopyVerb2 = nullptr;
    QAction *N3 = nullptr;
    QAction *Find1 = nullptr;
    QAction *FindNext1 = nullptr;
    QAction *About1 = nullptr;
    QMenu *CopyPop = nullptr;
    QAction *CopyVerb1 = nullptr;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class Placement; // the window as the placement store sees it

    void BuildControls();
    // The first activation of a window that is not minimised: centred as at its first show, then
    // FormActivate. Later calls do nothing.
    void ActivateFirstTime();
    // Once the window is exposed on screen, RunOnScreenSteps runs, queued: the report of a failed
    // first activation, then the first load.
    void RunWhenOnScreen();
    void RunOnScreenSteps();
    void BuildMenus();
    void ApplyExpansion();
    void SelectNode(int node);
    void RunEditCommand(void (TMainForm::*command)());
    void ApplyPendingOuterSize();
    void SetOuterWidth(int width);
    void SetOuterHeight(int height);
    bool FrameKnown() const;
    void WatchForFrame();

    // State set up by FormCreate.
    std::string FDataFileName;
    RawLines FLines;
    bool FirstActivation = true;
    bool firstLoadPending_ = false;
    std::optional<QString> pendingReport_;
    QPointer<QWindow> exposeWatched_;
    int NextSearchIndex = 0;
    QString LastSearchText;

    ReferenceTree tree_;
    DisplayCodec codec_;
    ReferenceTreeModel *model_ = nullptr;
    TAboutForm *aboutForm_ = nullptr;
    int fieldLeft_ = 72;
    // Outer size asked for before the window system reported the frame around the window.
    int pendingOuterWidth_ = -1;
    int pendingOuterHeight_ = -1;
    QTimer frameWatch_;
    int frameWatchTries_ = 0;
};

} // namespace dravel
