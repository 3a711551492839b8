/*
 * Joins the WriterBackend interface to the transport of UnoWorkerClient, so that code holding a
 * WriterBackend need not know that the document is handled in another place. Each override passes
 * its arguments on and adds no fields, while the inherited client holds the worker and the result
 * of the last show.
 */
#pragma once

#include "UnoWorkerClient.h"
#include "office/OfficeBackend.h"

// A Writer document made by the worker inside the office: every operation is one call to it.
class UnoWorkerWriter : public WriterBackend, public UnoWorkerClient
{
public:
    // The base keeps the host as a plain pointer, so it must stay valid while calls are made.
    explicit UnoWorkerWriter(UnoDocumentHost *host);

    bool open(const QString &url, bool hidden, bool asTemplate) override;
    // Nothing is cached: even a const query is a full call, and a lost office reads as no
    // document.
    bool hasDocument() const override;
    void setUnmodified() override;
    void closeDocument() override;
    bool setVisible(bool visible) override;
    QString documentText() const override;
    void replaceAll(const QString &search, const QString &replacement) override;
    bool insertText(const QString &text, bool toEnd) override;
    bool insertTable(const QString &name, int columns) override;
    bool selectTable(const QString &name) override;
    bool selectCell(int column, int row) override;
    bool saveAs(const QString &path) override;
    void dispatch(const QString &command, const OfficeProperties &arguments) override;
    QString copyBetween(const QString &startMarker, const QString &endMarker) override;
    void pasteCopied(const QHash<QString, QString> &hash) override;
    bool pasteCopies(const QList<TextCopy> &copies) override;
    void insertImage(const QString &marker, const QString &file, int width, int height) override;
    void replaceRange(int start, int end, const QString &text) override;
    void replaceRanges(const QList<TextEdit> &edits, int textLength) override;
    bool pictureAt(int start, int end, const QString &file, int hundredthsPerPixel) override;
    QString keepRange(int start, int end) override;
    bool pasteKept(int position) override;
    QByteArray keptPackage() override;
    bool insertPackages(const QList<TextInsertion> &insertions) override;
    int tableColumnsBefore(int position) override;
};
