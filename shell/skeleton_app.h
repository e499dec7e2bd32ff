// The application object and the about box.
//
// CSkeletonApp starts the program (the main frame, the menu, the check marks,
// the idle state) and carries out every command of the menu, the shortcuts
// and the toolbar. The run commands are the run control's; the rest live here.
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QObject>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QFileDialog;
class QMenu;
class QWidget;

namespace ostrelo {

class CMainFrame;
class CImageView;
class RunControl;

// "Acerca de Ostrelo": the program's title in a sunken box, the version line
// and "Aceptar", laid out in dialog units of the system font.
class CAboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDialog(QWidget* parent = nullptr);
};

class CSkeletonApp : public QObject {
  Q_OBJECT

 public:
  // Asks which file to open, with the last chosen name preset; nothing when
  // the user cancels. Replaceable so that tests need no dialog.
  using FileChooser = std::function<std::optional<std::filesystem::path>(
      QWidget* owner, const std::filesystem::path& preset)>;

  CSkeletonApp();
  ~CSkeletonApp() override;

  // Creates and shows the main frame with its menu, sets the check marks and
  // enters the idle state. False when the frame cannot be created; the
  // program must then end.
  bool InitInstance();
  CMainFrame* MainFrame() const { return m_mainFrame.get(); }

  // Any thread.
  void SetUiState(int state);

  // Carries out `command` as its menu item, shortcut or toolbar button does;
  // a command without a handler does nothing.
  void OnCommand(int command);
  void OnOpenBmp();
  void OnSelectMethod(int method);
  void OnZoom(float zoom);
  void OnStep();
  void OnFastForward();
  void OnStop();
  void OnRestart();
  void OnAbout();
  void UpdateMethodChecks();
  void UpdateZoomChecks();

  // The menu item that carries `command`; null when the menu has none.
  QAction* MenuAction(int command) const;
  const std::filesystem::path& FileName() const { return m_fileName; }
  void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

  // The open dialog as the open command shows it, not yet run.
  static std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* owner,
                                                     const std::filesystem::path& preset);
  // Runs that dialog; the default FileChooser.
  static std::optional<std::filesystem::path> ChooseBmpFile(QWidget* owner,
                                                            const std::filesystem::path& preset);

 private:
  void CreateMenu();
  void AddCommand(QMenu* menu, const QString& text, int command, const QKeySequence& keys = {});
  void OnToggleStatusBar();
  RunControl& Run();
  CImageView& View();

  std::unique_ptr<CMainFrame> m_mainFrame;
  std::map<int, std::function<void()>> m_handlers;
  std::map<int, QAction*> m_menuActions;
  // The last chosen file; the next open dialog starts with it.
  std::filesystem::path m_fileName;
  FileChooser m_chooseFile = &CSkeletonApp::ChooseBmpFile;
};

}  // namespace ostrelo
