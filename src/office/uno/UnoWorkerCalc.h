/*
 * Declares the program's side of a Calc document that lives in the office process. It joins two
 * bases: CalcBackend is the interface that callers use, and UnoWorkerClient holds the worker and
 * carries the calls. UnoOfficeBackend makes one for each document and hands it out only when
 * isReady says that it has a worker, and makes another once per connection to check the served
 * operations.
 */
#pragma once

#include "UnoWorkerClient.h"
#include "office/OfficeBackend.h"

// A Calc document made by the worker inside the office: every operation is one call to it.
class UnoWorkerCalc : public CalcBackend, public UnoWorkerClient
{
public:
    // The host gives the folder of shown documents, shows finished files and hears of a lost
    // office, so it has to outlive this object.
    explicit UnoWorkerCalc(UnoDocumentHost *host);

    bool open(const QString &url, bool hidden, bool asTemplate) override;
    bool saveAs(const QString &path) override;
    // For true, the answer also covers whether the program managed to show the file.
    bool setVisible(bool visible) override;
    void closeDocument() override;
    QStringList allCellTexts() override;
    bool setCellText(const QString &text, int row, int column) override;
    void findReplace(const QString &search, const QString &replacement) override;
    void selectRows(int first, int last, bool copy) override;
    void replaceInRows(int first, int last, const QString &search, const QString &replacement) override;
    // The targets are meaningful only when this returns true.
    bool findMarkerCell(const QString &marker, int *sheet, int *row, int *column) override;
    void deleteRow(int sheet, int row) override;
    void insertBlockCopies(int first, int last, int copies) override;
    int sheetCount() override;
    QList<QStringList> sheetTexts(int sheet) override;
    bool setSheetCellText(int sheet, int row, int column, const QString &text) override;
    bool pictureAtCell(int sheet, int row, int column, const QString &file) override;
    void insertRowsCopies(int sheet, int before, int first, int last, int copies) override;
    void removeRows(int sheet, int first, int count) override;
    void removeRowRuns(int sheet, const QList<QPair<int, int>> &runs) override;
    QList<int> hiddenColumns(int sheet) override;
    void setColumnHidden(int sheet, int column, bool hidden) override;
    void setOptimalColumnWidth(int sheet, int column) override;
    int columnWidth(int sheet, int column) override;
    bool setSheetBlock(int sheet, int top, int left, const QList<QStringList> &rows) override;
    int replaceInBlock(int sheet, int top, int left, int bottom, int right, const QString &search, const QString &replacement, bool wholeCell, bool matchCase) override;
    QList<QStringList> sheetFormulas(int sheet, int top, int left, int bottom, int right) override;
    bool setSheetFormulas(int sheet, int top, int left, const QList<QStringList> &rows) override;
    QList<QStringList> numberFormats(int sheet, int top, int left, int bottom, int right) override;
    bool setNumberFormats(int sheet, int top, int left, const QList<QStringList> &formats) override;
    QString decimalSeparator() override;
};
