#pragma once
// The datasets a report reads: IRpDataset, its adapter over the data layer's
// TDataSet, a memory dataset, and the resolver that maps names to datasets.

#include "platform/report/RpExpression.h"
#include "platform/report/RpTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace orbela::db {
class TDataSet;
class TDataSource;
}

namespace orbela::report {

struct TRpFieldInfo {
    QString Name;
    QString Label;
    int Width = 0;
    QString Format;
    TRpAlignment Alignment = TRpAlignment::Left;
    bool Visible = true;
    QMetaType::Type Type = QMetaType::QString;
    bool Blob = false;
};

// A row's values and display texts (of the fields asked for), kept for the
// footers of the group it closes.
struct TRpRowSnapshot {
    std::vector<QVariant> Values;
    std::vector<QString> Texts;
};

class IRpDataset {
public:
    virtual ~IRpDataset() = default;
    virtual QString Name() const = 0;
    // False once the dataset behind it is gone; then nothing else may be called.
    virtual bool Alive() const { return true; }
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual qint64 RecordCount() = 0;   // -1: unknown
    virtual qint64 RecNo() = 0;         // 1-based; 0 unknown

    virtual int FieldCount() const = 0;
    virtual int FieldIndex(const QString& name) const = 0;   // ignoring case; -1 none
    virtual TRpFieldInfo FieldInfo(int field) const = 0;
    virtual QVariant Value(int field) const = 0;
    virtual QString DisplayText(int field) const = 0;
    // The display text of value, just read by Value(field) on the same record.
    virtual QString DisplayTextOf(int field, const QVariant& value) const
    {
        (void)value;
        return DisplayText(field);
    }
    TRpRowSnapshot Snapshot(const std::vector<int>& fields) const;

    virtual QByteArray Bookmark() = 0;
    virtual void Restore(const QByteArray& bookmark) = 0;
    // Around a run: grids bound to the dataset stop following it meanwhile.
    virtual void BeginRun() {}
    virtual void EndRun() {}
};

// Rows held in memory (tests, small lists).
class TRpMemDataset : public IRpDataset {
public:
    TRpMemDataset(QString name, QStringList fields);
    void AddRow(const std::vector<QVariant>& values);
    // Display formats and labels per field (dates show d.M.yyyy by default).
    void SetFieldInfo(int field, const TRpFieldInfo& info) { info_[size_t(field)] = info; }
    void SetPosition(int row) { pos_ = row; }
    int Position() const { return pos_; }

    QString Name() const override { return name_; }
    void First() override { pos_ = 0; }
    void Next() override { if (pos_ < int(rows_.size())) ++pos_; }
    bool Eof() const override { return pos_ >= int(rows_.size()); }
    qint64 RecordCount() override { return qint64(rows_.size()); }
    qint64 RecNo() override { return pos_ + 1; }
    int FieldCount() const override { return int(info_.size()); }
    int FieldIndex(const QString& name) const override;
    TRpFieldInfo FieldInfo(int field) const override { return info_.at(size_t(field)); }
    QVariant Value(int field) const override;
    QString DisplayText(int field) const override;
    QString DisplayTextOf(int field, const QVariant& value) const override;
    QByteArray Bookmark() override { return QByteArray::number(pos_); }
    void Restore(const QByteArray& b) override { pos_ = b.toInt(); }

private:
    QString name_;
    std::vector<TRpFieldInfo> info_;
    std::vector<std::vector<QVariant>> rows_;
    int pos_ = 0;
};

// The data layer's dataset as a report reads it. It notices when the dataset is
// freed (through a data source the dataset clears as it goes).
//
// Around a run it disables the dataset's controls, unless the caller keeps them
// itself (KeepControls): a master whose controls are disabled does not move the
// detail tables linked to it, so the program's report preparation, which
// disables the tables it uses and enables their masters again, keeps them.
class TRpDbDataset : public IRpDataset {
public:
    TRpDbDataset(QString name, db::TDataSet& dataSet, bool keepControls = false);
    ~TRpDbDataset() override;
    QString Name() const override { return name_; }
    bool Alive() const override;
    void First() override;
    void Next() override;
    bool Eof() const override;
    qint64 RecordCount() override;
    qint64 RecNo() override;
    int FieldCount() const override;
    int FieldIndex(const QString& name) const override;
    TRpFieldInfo FieldInfo(int field) const override;
    QVariant Value(int field) const override;
    QString DisplayText(int field) const override;
    QString DisplayTextOf(int field, const QVariant& value) const override;
    QByteArray Bookmark() override;
    void Restore(const QByteArray& bookmark) override;
    void BeginRun() override;
    void EndRun() override;
private:
    db::TDataSet& Ds() const;
    QString name_;
    std::unique_ptr<db::TDataSource> source_;
    bool keepControls_ = false;
    bool disabled_ = false;
};

// Maps a dataset name (ignoring case) to a dataset, for the templates' names.
class TRpDatasetResolver {
public:
    using TLookup = std::function<IRpDataset*(const QString& name)>;
    void Add(IRpDataset* dataset);                  // not owned
    void Add(std::unique_ptr<IRpDataset> dataset);  // owned
    // Asked for names not added (the program's tables and work queries).
    void SetLookup(TLookup lookup) { lookup_ = std::move(lookup); }
    IRpDataset* Find(const QString& name) const;
    QStringList Names() const;
private:
    std::vector<IRpDataset*> list_;
    std::vector<std::unique_ptr<IRpDataset>> owned_;
    TLookup lookup_;
};

// Names of expressions resolved through a resolver: `ds.field`, and a bare name as
// a field of the report's own dataset.
class TRpResolverScope : public IRpCompileScope {
public:
    TRpResolverScope(const TRpDatasetResolver& resolver, IRpDataset* mainDataset)
        : resolver_(resolver), main_(mainDataset) {}
    bool ResolveField(const QString& dataset, const QString& field, TRpFieldRef& out) override;
    bool ResolveBareName(const QString& name, TRpFieldRef& out) override;
private:
    const TRpDatasetResolver& resolver_;
    IRpDataset* main_;
};

// Field values read from the datasets' current rows.
class TRpLiveContext : public IRpEvalContext {
public:
    TRpValue FieldValue(const TRpFieldRef& f) override;
    int PageNumber() override { return Page; }
    int Page = 1;
};

} // namespace orbela::report
