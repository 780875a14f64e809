#pragma once

#include "identity.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QMenuBar;

namespace dravel {

class DetailsPanel;
class DisplayCodec;
class FirstShow;
class RawLines;
class ReferenceTree;
class ReferenceTreeModel;
class TAboutForm;
class TImageList;
class TTreeView;
class WindowPlacement;

// The main window: the reference tree, the details of the selected verb, the menus and their
// commands. It owns the About box, which it creates hidden as it is made.
class TMainForm : public QMainWindow, public ProgramIdentity {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    QString ProgramName() const override;
    QString ProgramVersion() const override;
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    void BuildMenus();

    void LoadTree();
    void ReloadData();
    void ApplyExpansion();
    void LoadPlacement();
    void SavePlacement();
    void SelectNode(int node);
    void FindFrom(const QString &text, int start);
    void RunEditCommand(void (TMainForm::*command)());

    // Event handlers, named after the control and the event.
    void FormCreate();
    void FormActivate();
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

    // The controls, under their own names.
    TTreeView *Editor = nullptr;
    DetailsPanel *BotPanel = nullptr;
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

    // The window's state, set up by FormCreate.
    std::string FDataFileName;
    std::unique_ptr<RawLines> FLines;
    bool FirstActivation = true; // FirstShow runs FormActivate while it is true
    int NextSearchIndex = 0;
    QString LastSearchText;

    std::unique_ptr<ReferenceTree> tree_;
    std::unique_ptr<DisplayCodec> codec_;
    // Reads tree_ and codec_, so it is declared after them and goes before them.
    std::unique_ptr<ReferenceTreeModel> model_;
    std::unique_ptr<WindowPlacement> placement_;
    std::unique_ptr<FirstShow> firstShow_;
    std::unique_ptr<TAboutForm> aboutForm_;
};

} // namespace dravel
