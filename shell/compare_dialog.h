// Ver > "Comparar métodos": every method run to its end on the
// thresholded image, in the background and apart from the main window's run,
// shown as the comparison sheet; two of them chosen show their difference in
// three colours.
#pragma once

#include <QDialog>
#include <vector>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "run/method_comparison.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace ostrelo {

class ImageDocument;
class CSheetView;

class CCompareDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CCompareDialog(QWidget* owner);
  // Cancels a comparison under way and waits for its runs to stop.
  ~CCompareDialog() override;

  // Starts comparing the methods on `image`, the document's picture
  // thresholded as it is now; a comparison under way is cancelled first.
  void Compare(std::vector<std::uint8_t> image, std::int32_t width, std::int32_t height);

  bool HasResults() const { return m_results.has_value(); }
  const std::vector<MethodResult>& Results() const { return *m_results; }
  QImage SheetImage() const { return m_sheet; }
  QImage DifferenceImage() const { return m_difference; }
  // Chooses the two methods whose difference shows (method ids).
  void ChooseDifference(int first, int second);
  // "Guardar": the sheet as a PNG file; false when it could not be written.
  bool SaveSheet(const std::filesystem::path& file) const;
  QPushButton* SaveButton() const { return m_save; }

 signals:
  void ComparisonFinished();

 private:
  void StopComparison();
  void ShowResults(std::optional<std::vector<MethodResult>> results);
  void ShowDifference();
  void OnSave();

  QLabel* m_status = nullptr;
  QProgressBar* m_busy = nullptr;
  CSheetView* m_sheetView = nullptr;
  QPushButton* m_save = nullptr;
  QComboBox* m_first = nullptr;
  QComboBox* m_second = nullptr;
  QLabel* m_differenceLabel = nullptr;

  std::int32_t m_width = 0;
  std::int32_t m_height = 0;
  std::optional<std::vector<MethodResult>> m_results;
  QImage m_sheet;
  QImage m_difference;
  std::atomic<bool> m_cancel{false};
  std::thread m_worker;
  int m_serial = 0;  // which comparison a finished worker belongs to
};

// The document's picture thresholded at its current threshold, whatever a
// run has made of the working image since; nothing without a picture.
std::optional<std::vector<std::uint8_t>> ThresholdedImage(const ImageDocument& document);

}  // namespace ostrelo
