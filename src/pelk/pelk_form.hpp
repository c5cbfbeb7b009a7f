// The single-sequence analyzer window "Pelk": sequence input, the analysis report, the two
// score lists, the two score plots with their composite, and the cursor readout.
// Qt Widgets; the computing is done by draveth_single and draveth_plots.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <memory>
#include <optional>

#include "single/analysis_settings.hpp"

class QColor;
class QObject;
class QEvent;
class QKeyEvent;
class QLineEdit;

namespace Ui {
class TPelkForm;
}

namespace draveth {

class UserDialogs;
class PlotImageView;

class TPelkForm : public QWidget {
  Q_OBJECT

 public:
  explicit TPelkForm(draveth::UserDialogs& dialogs, QWidget* parent = nullptr);
  ~TPelkForm() override;

  // The two panes and the composite as last drawn (the composite is null when discarded).
  const QImage& strandPane() const noexcept { return pane1_; }
  const QImage& hairpinPane() const noexcept { return pane2_; }
  const QImage& composite() const noexcept { return composite_; }

  void btnAnalyzeClick();
  void lblLoadFileClick();
  void lblLoadFileMouseEnter();
  void lblLoadFileMouseLeave();
  void imgPlotArea1MouseMove(QPoint position);
  void imgPlotArea2MouseMove(QPoint position);
  void btnCopyPlotsClick();
  void btnSavePlotsClick();
  // Select-all keys of the four text boxes; true when the key was used.
  bool SequenceKeyDown(const QKeyEvent& key);
  bool memBBScoreOutputKeyDown(const QKeyEvent& key);
  bool memBSScoreKeyDown(const QKeyEvent& key);
  bool memHPScoreKeyDown(const QKeyEvent& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void ApplyFontsAndColours();
  // The analysis of one joined input text; false when it ended with an error (reported).
  bool AnalyzeSequence(const std::string& joinedText);
  // The window sizes and columns for the analysis; nothing (reported) when the hairpin window
  // is not a whole number.
  std::optional<draveth::AnalysisSettings> ReadAnalysisSettings();
  // The whole number in `box`; nothing, after the conversion error box, when it is not one.
  std::optional<int> ReadWholeNumberBox(const QLineEdit& box);
  void ClearOutputs();
  void DrawEmptyPanes();
  void ShowPanes();
  void ShowCursorReadout(draveth::PlotImageView& pane, const QColor& colour, QPoint position);

  std::unique_ptr<Ui::TPelkForm> ui;
  draveth::UserDialogs& dialogs_;
  QImage pane1_;
  QImage pane2_;
  QImage composite_;
  QString lastSaveName_;
};

}  // namespace draveth
