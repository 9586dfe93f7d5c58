/*
 * Keeps the variables of a field table and pairs each IEC address with its Modbus number, looking
 * for places that neither this table nor the owner's other tables hold. Row changes keep four
 * things in step: the record list, the count of held places, the name index and the model, if one
 * exists. Address searches ask occupied() what is taken, then allocateAddress() picks a place or
 * applyAddress() checks a given one. XML, pasted lines, CSV text and undo commands are other ways
 * in and out of the same list.
 */
#include "FieldTable.h"
#include "foundation/FileWrite.h"

#include "FieldTableModel.h"
#include "FieldUndo.h"

#include "ModbusConfigServices.h"
#include "foundation/SharedTables.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "foundation/XmlTextWriter.h"

#include <QFile>
#include <QRegularExpression>

namespace {
// An area has words 0 to 1999 or bits 0 to 3999. Modbus numbers start at 1001, so words end at
// 3000 and bits at 5000, which fits the four digits applyAddress() accepts.
constexpr int areaWords = 2000;
constexpr int maxBit = 3999;

int widthOf(int dataType) { return varTypeByteSizes.value(dataType, 0); }

int wordsPerUnit(int dataType) { return fieldWordsPerUnit(dataType); }

// The number written after this prefix counts units of the type's own width, not words, so it is
// multiplied by the words per unit to reach a register. For bits it is the bit offset itself.
QString iecPrefix(const FieldVariableRecord &r)
{
    if (r.dataType == VAR_TYPE_BOOL)
        return r.isInput ? QStringLiteral("%IX10.") : QStringLiteral("%QX10.");
    const QString area = r.isInput ? QStringLiteral("%I") : QStringLiteral("%Q");
    switch (widthOf(r.dataType)) {
    case 2:
        return area + QStringLiteral("W11.");
    case 4:
        return area + QStringLiteral("D11.");
    case 8:
        return area + QStringLiteral("L11.");
    default:
        return QString();
    }
}

// The result also names the area in which places are counted. Types other than bits share 3x or
// 4x, so a 2-byte and an 8-byte holding variable compete for the same words although their IEC
// prefixes differ.
QString modbusPrefix(const FieldVariableRecord &r)
{
    if (r.dataType == VAR_TYPE_BOOL)
        return r.isInput ? QStringLiteral("1x") : QStringLiteral("0x");
    return r.isInput ? QStringLiteral("3x") : QStringLiteral("4x");
}

bool hasRegisterForm(int dataType) { return dataType == VAR_TYPE_BOOL || wordsPerUnit(dataType) > 0; }
} // namespace

namespace {
// The attributes of a field variable, in the order they are set.
const QStringList &fieldVariableAttributes()
{
    static const QStringList names = {QStringLiteral("name"), QStringLiteral("dataType"), QStringLiteral("inOrOut"),
                                      QStringLiteral("address"), QStringLiteral("modbusAddress"),
                                      QStringLiteral("defaultValue"), QStringLiteral("description"),
                                      QStringLiteral("retain")};
    return names;
}
} // namespace

// Fills eight slots in the order of fieldVariableAttributes(). Both writers pair names and values
// by position, so a new attribute means changing that list, this method and the array size in both
// writers together.
void FieldVariableRecord::xmlValues(QString *values) const
{
    values[0] = name;
    values[1] = varTypeNameOf(dataType);
    values[2] = isInput ? QStringLiteral("input") : QStringLiteral("holding");
    values[3] = address;
    values[4] = modbusAddress;
    values[5] = defaultValue;
    values[6] = description;
    values[7] = retain ? QStringLiteral("true") : QStringLiteral("false");
}

void FieldVariableRecord::writeXml(QDomElement element) const
{
    QDomElement e = xmlCreateElement(element, QStringLiteral("fieldVariable"));
    QString values[8];
    xmlValues(values);
    const QStringList &names = fieldVariableAttributes();
    for (int i = 0; i < names.size(); ++i)
        xmlSetAttribute(e, names[i], values[i]);
}

void FieldVariableRecord::writeXmlText(XmlTextWriter &out, int depth) const
{
    static const XmlAttributeOrder order(fieldVariableAttributes());
    static const QString tag = QStringLiteral("fieldVariable");
    QString values[8];
    xmlValues(values);
    out.emptyElement(depth, tag, order, values);
}

// Anything but the exact text "input" reads as holding, and anything but "true" as not retained. A
// missing attribute gives an empty string, so it falls under the same rule.
FieldVariableRecord FieldVariableRecord::fromXml(const QDomElement &element)
{
    FieldVariableRecord r;
    r.name = element.attribute(QStringLiteral("name"));
    r.dataType = varTypeIndexOf(element.attribute(QStringLiteral("dataType")));
    r.isInput = element.attribute(QStringLiteral("inOrOut")) == QLatin1String("input");
    r.address = element.attribute(QStringLiteral("address"));
    r.modbusAddress = element.attribute(QStringLiteral("modbusAddress"));
    r.defaultValue = element.attribute(QStringLiteral("defaultValue"));
    r.description = element.attribute(QStringLiteral("description"));
    r.retain = element.attribute(QStringLiteral("retain")) == QLatin1String("true");
    return r;
}

// The pattern must hold the number in its first group. A text that does not match and digits too
// large for an int both give false and set number to -1.
bool captureNumber(const QString &pattern, const QString &text, int &number)
{
    // The patterns are few: each is compiled once per thread.
    thread_local QHash<QString, QRegularExpression> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.insert(pattern, QRegularExpression(pattern));
    const QRegularExpressionMatch m = it->match(text);
    bool ok = false;
    number = m.hasMatch() ? m.captured(1).toInt(&ok) : -1;
    if (!ok)
        number = -1;
    return ok;
}

UserPrompts *FieldTable::prompts() const { return m_owner ? m_owner->prompts() : nullptr; }

FieldTable::FieldTable(ModbusConfigServices *owner) : m_owner(owner) { }

FieldTable::~FieldTable() = default;

// The model is optional: until it exists, row changes skip their announcements. A second call
// keeps the model that views may already use.
void FieldTable::createModel()
{
    if (!m_model)
        m_model = std::make_unique<FieldTableModel>(this);
}

// A position outside the list means append.
void FieldTable::insertRecord(int position, const FieldVariableRecord &record)
{
    if (position < 0 || position > m_variables.size())
        position = m_variables.size();
    // A Qt model has to announce an insert before its data changes and close it afterwards, so the
    // list may grow only between these two calls.
    if (m_model)
        m_model->announceInsert(position, position);
    // Pending rows are remembered by number, and the insert shifts the numbers behind it, so they
    // are counted back in first.
    countPendingRows();
    m_variables.insert(position, record);
    placesAdded(record);
    indexAdded(record.name);
    if (m_model)
        m_model->announceInserted();
}

// Built when first asked for and then kept up by the row changes. A count that differs from the
// number of rows forces a rebuild.
const NameIndex &FieldTable::nameIndex() const
{
    if (!m_nameIndexValid || m_nameIndex.count() != m_variables.size()) {
        m_nameIndex.clear();
        for (const FieldVariableRecord &r : m_variables)
            m_nameIndex.add(r.name);
        m_nameIndexValid = true;
    }
    return m_nameIndex;
}

void FieldTable::indexAdded(const QString &name)
{
    if (m_nameIndexValid)
        m_nameIndex.add(name);
}

// The old name and the old places must be taken out before the record is overwritten. A pending
// row is already missing from m_places, so it is left alone here; removing it again would subtract
// it twice.
void FieldTable::setRecord(int row, const FieldVariableRecord &record)
{
    if (row < 0 || row >= m_variables.size())
        return;
    FieldVariableRecord *r = &m_variables[row];
    if (m_nameIndexValid)
        m_nameIndex.rename(r->name, record.name);
    if (m_placesRows >= 0 && !m_pendingRows.contains(row)) {
        m_places.remove(*r);
        m_places.add(record);
    }
    *r = record;
}

// The caller can change the address through the returned pointer without any notice. The row is
// therefore taken out of m_places and marked pending, and occupied() counts it by its current
// value until countPendingRows() puts it back. Use the pointer only until the list next changes.
FieldVariableRecord *FieldTable::recordAt(int row)
{
    if (row < 0 || row >= m_variables.size())
        return nullptr;
    if (m_placesRows >= 0 && !m_pendingRows.contains(row)) {
        m_places.remove(m_variables[row]);
        m_pendingRows.insert(row);
    }
    return &m_variables[row];
}

// When the count lags behind the list, nothing is added here; the mismatch makes the next places()
// call start over.
void FieldTable::placesAdded(const FieldVariableRecord &record)
{
    // Counted only while the rows before it are.
    if (m_placesRows >= 0 && m_placesRows == m_variables.size() - 1) {
        m_places.add(record);
        ++m_placesRows;
    }
}

void FieldTable::countPendingRows() const
{
    for (int row : qAsConst(m_pendingRows))
        if (row < m_variables.size())
            m_places.add(m_variables[row]);
    m_pendingRows.clear();
}

// m_placesRows says how many rows are counted. A recount takes the rows at their current values,
// so none stays pending after it.
const FieldAreaOccupancy &FieldTable::places() const
{
    if (m_placesRows != m_variables.size()) {
        m_places.clear();
        m_pendingRows.clear();
        for (const FieldVariableRecord &r : m_variables)
            m_places.add(r);
        m_placesRows = m_variables.size();
    }
    return m_places;
}

// The row must exist, because takeAt() does not accept a bad index; the callers check it.
FieldVariableRecord FieldTable::takeRecord(int row)
{
    if (m_model)
        m_model->announceRemove(row);
    // After this the removed row is sure to be in m_places, so it can be subtracted below, and no
    // pending number is left to shift with the removal.
    countPendingRows();
    const FieldVariableRecord r = m_variables.takeAt(row);
    if (m_placesRows >= 0) {
        m_places.remove(r);
        --m_placesRows;
    }
    if (m_nameIndexValid)
        m_nameIndex.remove(r.name);
    if (m_model)
        m_model->announceRemoved();
    return r;
}

void FieldTable::announceAddresses()
{
    if (m_model)
        m_model->refreshAddresses();
}

bool FieldTable::containsVariable(const QString &name) const
{
    for (const FieldVariableRecord &r : m_variables)
        if (r.name == name)
            return true;
    return false;
}

void FieldTable::readXml(const QDomElement &element)
{
    createModel();
    m_model->announceReset();
    for (const QDomElement &e : xmlChildElements(element, QStringLiteral("fieldVariable"))) {
        FieldVariableRecord r = FieldVariableRecord::fromXml(e);
        stripAllWhitespace(r.address);
        if (r.address.isEmpty())
            allocateAddress(r, {}, 0);
        // The row is kept even when no place was free; its address then stays empty.
        m_variables.append(r);
        // Counting the row at once lets a later row without an address see this one's place as
        // taken.
        placesAdded(r);
        indexAdded(r.name);
    }
    m_model->announceResetDone();
}

// Compares the eight fields that the XML stores. A field added to the record belongs here too, or
// records that differ in it would count as equal.
bool operator==(const FieldVariableRecord &a, const FieldVariableRecord &b)
{
    return a.name == b.name && a.dataType == b.dataType && a.isInput == b.isInput && a.defaultValue == b.defaultValue
        && a.address == b.address && a.modbusAddress == b.modbusAddress && a.retain == b.retain
        && a.description == b.description;
}

// Without prepared, the rows become DOM elements. With it they are written as text one level below
// the element and handed over in one piece, which spares a DOM element per row.
void FieldTable::writeXml(QDomElement element, XmlPreparedChildren *prepared) const
{
    xmlSetAttribute(element, QStringLiteral("name"), m_name);
    if (!prepared) {
        for (const FieldVariableRecord &r : m_variables)
            r.writeXml(element);
        return;
    }
    XmlTextWriter out(element.ownerDocument(), prepared->indent());
    const int depth = XmlTextWriter::depthOf(element) + 1;
    for (const FieldVariableRecord &r : m_variables)
        r.writeXmlText(out, depth);
    prepared->add(element, out.takeText());
}

void FieldTable::insertVariable(int row, const FieldVariableRecord &record)
{
    insertRecord(row, record);
}

void FieldTable::removeAt(int row)
{
    if (row >= 0 && row < m_variables.size())
        takeRecord(row);
}

const FieldPlaces &FieldTable::occupied(const QString &prefix, const QList<int> &skipRows) const
{
    if (m_standIn && m_cacheAreas) {
        // While a CSV import checks its rows the stand-in list only grows: count only the new rows.
        AreaCache &c = m_areaCache[prefix];
        for (; c.count < m_standIn->size(); ++c.count)
            c.places.count(m_standIn->at(c.count), prefix, 1);
        return c.places;
    }
    if (m_standIn) {
        m_work.clear();
        for (const FieldVariableRecord &r : *m_standIn)
            m_work.count(r, prefix, 1);
        return m_work;
    }
    const FieldPlaces &own = places().area(prefix);
    const QList<FieldVariableRecord> others = m_owner ? m_owner->otherFieldTableVariables(this) : QList<FieldVariableRecord>();
    if (skipRows.isEmpty() && m_pendingRows.isEmpty() && others.isEmpty())
        return own;
    // Starts from the counted rows, subtracts the skipped ones, then adds the pending rows and the
    // other tables. A pending row is not in the base count, so it is never subtracted, and the set
    // keeps a row listed twice from being subtracted twice.
    m_work = own;
    QSet<int> skipped;
    for (int row : skipRows)
        if (row >= 0 && row < m_variables.size())
            skipped.insert(row);
    for (int row : qAsConst(skipped))
        if (!m_pendingRows.contains(row))
            m_work.count(m_variables[row], prefix, -1);
    for (int row : qAsConst(m_pendingRows))
        if (row < m_variables.size() && !skipped.contains(row))
            m_work.count(m_variables[row], prefix, 1);
    for (const FieldVariableRecord &r : others)
        m_work.count(r, prefix, 1);
    return m_work;
}

// Checks the form, the range and the agreement of the two addresses, but not whether another
// variable holds the same place.
bool FieldTable::addressFits(const FieldVariableRecord &record)
{
    if (!hasRegisterForm(record.dataType))
        return false;
    const QString prefix = iecPrefix(record);
    if (!record.address.startsWith(prefix))
        return false;
    bool ok = false;
    const QStringRef digits = record.address.midRef(prefix.size());
    const int n = digits.toInt(&ok);
    // toInt() accepts a leading sign, so "+5" would pass as 5 without the last test.
    if (!ok || n < 0 || digits.startsWith(QLatin1Char('+')))
        return false;
    const int k = record.dataType == VAR_TYPE_BOOL ? 1 : wordsPerUnit(record.dataType);
    const int last = record.dataType == VAR_TYPE_BOOL ? maxBit : areaWords - 1;
    // The last word of the unit must lie in the area. With two words per unit, 999 ends at 999 * 2
    // + 1 = 1999 and fits, while 1000 would end at 2001.
    if (n * k + k - 1 > last)
        return false;
    return modbusNumber(record.modbusAddress, modbusPrefix(record)) == 1001 + n * k;
}

// Returns the names of the rows whose addresses changed. A row that finds no room ends with both
// addresses empty; if they were empty before, it is not reported.
QStringList FieldTable::fitAddresses()
{
    QStringList changed;
    for (int row = 0; row < m_variables.size(); ++row) {
        const FieldVariableRecord record = m_variables[row];
        if (addressFits(record))
            continue;
        FieldVariableRecord placed = record;
        // The row skips itself, so its own old place does not count against it.
        if (!allocateAddress(placed, {row}, 0)) {
            placed.address.clear();
            placed.modbusAddress.clear();
        }
        if (placed.address == record.address && placed.modbusAddress == record.modbusAddress)
            continue;
        setRecord(row, placed);
        changed << record.name;
    }
    if (!changed.isEmpty() && m_model)
        m_model->refreshAddresses();
    return changed;
}

// Takes the first free place at or after start, which is a bit or word offset within the area, and
// writes both address forms. When it returns false the record is unchanged.
bool FieldTable::allocateAddress(FieldVariableRecord &record, const QList<int> &skipRows, int start)
{
    start = qMax(0, start);
    if (record.dataType == VAR_TYPE_BOOL) {
        const QString prefix = modbusPrefix(record);
        const FieldPlaces &used = occupied(prefix, skipRows);
        // The search may begin at bitsHeldBelow() only because no bit under that value is free; a
        // larger value would pass over a gap.
        int b = qMax(start, used.bitsHeldBelow());
        while (b <= maxBit && used.bitUsed(1001 + b))
            ++b;
        if (b > maxBit)
            return false;
        record.address = iecPrefix(record) + QString::number(b);
        record.modbusAddress = prefix + QString::number(1001 + b);
        return true;
    }
    const int k = wordsPerUnit(record.dataType);
    if (k == 0 || start > areaWords - 1)
        return false;
    const FieldPlaces &used = occupied(modbusPrefix(record), skipRows);
    // Rounds up to a whole unit, because the IEC number counts units. With four words per unit, 5
    // becomes (5 + 3) / 4 * 4 = 8, which is unit 2 and Modbus number 1009.
    int w = (qMax(start, used.wordsHeldBelow()) + k - 1) / k * k;
    for (; w + k <= areaWords; w += k) {
        bool free = true;
        for (int i = w; i < w + k && free; ++i)
            free = !used.wordUsed(i);
        if (free) {
            record.address = iecPrefix(record) + QString::number(w / k);
            record.modbusAddress = modbusPrefix(record) + QString::number(1001 + w);
            return true;
        }
    }
    return false;
}

// Checks an address given in either form and derives the other from it. A refusal leaves the
// record unchanged, so callers can fall back on allocateAddress(). skipRow is the row being
// edited, whose own place must not count as taken; a negative value skips none.
bool FieldTable::applyAddress(FieldVariableRecord &record, const QString &text, bool isModbus, int skipRow)
{
    const QList<int> skip = skipRow >= 0 ? QList<int>{skipRow} : QList<int>{};
    int n = -1;
    if (record.dataType == VAR_TYPE_BOOL) {
        const QString prefix = modbusPrefix(record);
        const FieldPlaces &used = occupied(prefix, skip);
        if (!isModbus) {
            const QString pattern = record.isInput ? QStringLiteral("^%IX10\\.(\\d+)$") : QStringLiteral("^%QX10\\.(\\d+)$");
            // Bits map one to one: %QX10.7 is bit 7 and becomes 0x1008.
            if (!captureNumber(pattern, text, n) || n > maxBit || used.bitUsed(1001 + n))
                return false;
            record.address = text;
            record.modbusAddress = prefix + QString::number(1001 + n);
        } else {
            const QString pattern = record.isInput ? QStringLiteral("^1[xX](\\d{4})$") : QStringLiteral("^0[xX](\\d{4})$");
            if (!captureNumber(pattern, text, n) || n < 1001 || n > 1001 + maxBit || used.bitUsed(n))
                return false;
            record.modbusAddress = text;
            record.address = iecPrefix(record) + QString::number(n - 1001);
        }
        return true;
    }
    const int k = wordsPerUnit(record.dataType);
    if (k == 0)
        return false;
    const FieldPlaces &used = occupied(modbusPrefix(record), skip);
    // The range test comes before wordUsed(), so a unit reaching past the end of the area is
    // refused without asking about words outside it.
    auto freeAt = [&used, k](int w) {
        for (int i = w; i < w + k; ++i)
            if (i >= areaWords || used.wordUsed(i))
                return false;
        return true;
    };
    if (!isModbus) {
        // The prefix holds a dot, which would match any character if it were not escaped.
        const QString pattern = QLatin1Char('^') + QRegularExpression::escape(iecPrefix(record)) + QStringLiteral("(\\d+)$");
        if (!captureNumber(pattern, text, n) || n * k > areaWords - 1 || !freeAt(n * k))
            return false;
        record.address = text;
        record.modbusAddress = modbusPrefix(record) + QString::number(n * k + 1001);
    } else {
        const QString pattern = record.isInput ? QStringLiteral("^3[xX](\\d{4})$") : QStringLiteral("^4[xX](\\d{4})$");
        // The Modbus number has to open a unit. With two words per unit, 1005 is offset 4 and
        // gives unit 2, while 1004 is offset 3 and is refused.
        if (!captureNumber(pattern, text, n) || n < 1001 || n > 1000 + areaWords || (n - 1001) % k != 0
            || !freeAt(n - 1001))
            return false;
        record.modbusAddress = text;
        record.address = iecPrefix(record) + QString::number((n - 1001) / k);
    }
    return true;
}

// Both addresses must be well formed and free in the given context. The first applyAddress()
// overwrites modbusAddress, which is why its text is saved beforehand; the second rewrites the IEC
// address from that text, so the Modbus form settles the final pair. m_standIn points at the
// caller's list and is cleared before returning.
bool FieldTable::validateImportedAddress(FieldVariableRecord &record, const QList<FieldVariableRecord> &context)
{
    const QString modbusText = record.modbusAddress;
    m_standIn = &context;
    const bool ok = applyAddress(record, record.address, false, -1) && applyAddress(record, modbusText, true, -1);
    m_standIn = nullptr;
    return ok;
}

// "4x1005" splits into 4 and 1005 and gives offset 4. A bad row or a text without both parts gives
// -1.
int FieldTable::modbusRegisterOffset(int row) const
{
    if (row < 0 || row >= m_variables.size())
        return -1;
    const QStringList parts =
        m_variables[row].modbusAddress.split(QRegularExpression(QStringLiteral("[xX]")), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return -1;
    return parts[1].toInt() - 1001;
}

// An empty list places every row anew from offset 0. Otherwise the given rows are packed from the
// lowest offset that one of them holds, with a missing address counting as 0.
void FieldTable::recalcAddresses(const QList<int> &rows)
{
    QList<int> order = rows;
    int start = 0;
    if (order.isEmpty()) {
        for (int i = 0; i < m_variables.size(); ++i)
            order << i;
    } else {
        start = INT_MAX;
        for (int r : order)
            start = qMin(start, qMax(0, modbusRegisterOffset(r)));
    }
    // Rows still waiting for their turn do not block a place. Each row leaves this list once it is
    // handled, so its address counts for the rows after it.
    QList<int> skip = order;
    for (int r : order) {
        if (r >= 0 && r < m_variables.size()) {
            FieldVariableRecord copy = m_variables[r];
            allocateAddress(copy, skip, start);
            setRecord(r, copy);
        }
        skip.removeFirst();
    }
    announceAddresses();
}

QMap<int, QString> FieldTable::addressesOfRows(const QList<int> &rows) const
{
    QMap<int, QString> map;
    for (int r : rows)
        if (r >= 0 && r < m_variables.size())
            map.insert(r, m_variables[r].address);
    return map;
}

// All listed rows are emptied before the first address is put back. Otherwise two rows that
// exchange %QX10.0 and %QX10.1 would each find the wanted bit held by the other.
void FieldTable::restoreAddresses(const QMap<int, QString> &rowToAddress)
{
    for (auto it = rowToAddress.cbegin(); it != rowToAddress.cend(); ++it)
        if (it.key() >= 0 && it.key() < m_variables.size()) {
            FieldVariableRecord cleared = m_variables[it.key()];
            cleared.address.clear();
            cleared.modbusAddress.clear();
            setRecord(it.key(), cleared);
        }
    for (auto it = rowToAddress.cbegin(); it != rowToAddress.cend(); ++it) {
        if (it.key() < 0 || it.key() >= m_variables.size())
            continue;
        FieldVariableRecord copy = m_variables[it.key()];
        // An address that has been taken meanwhile is replaced by the first free one.
        if (!applyAddress(copy, it.value(), false, it.key()))
            allocateAddress(copy, {}, 0);
        setRecord(it.key(), copy);
    }
    announceAddresses();
}

QString FieldTable::uniqueVariableName(const QString &base) const
{
    // A new name is free among the globals and every field variable of the project;
    // the table's own are indexed, the others gathered once per name asked.
    QSet<QString> project;
    if (m_owner) {
        for (const QString &n : m_owner->globalVariableNames())
            project.insert(n);
        for (const FieldVariableRecord &r : m_owner->otherFieldTableVariables(this))
            project.insert(r.name);
    }
    QString stem = base;
    stripAllWhitespace(stem);
    // "Var12" is offered as the candidate, with the stem "Var" for numbered names; a blank base
    // gives NONAME for both.
    const QString candidate = stem.isEmpty() ? QStringLiteral("NONAME") : base;
    if (stem.isEmpty())
        stem = QStringLiteral("NONAME");
    stripTrailingDigits(stem);
    return nameIndex().freeName(candidate, stem, 1, [&project](const QString &name) { return project.contains(name); });
}

int FieldTable::insertNewVariable()
{
    FieldVariableRecord r;
    r.name = uniqueVariableName(QString());
    if (!allocateAddress(r, {}, 0))
        return m_variables.size();
    insertRecord(m_variables.size(), r);
    return m_variables.size();
}

// The line carries no addresses, because insertFromLine() allocates new ones. Its field order must
// match the switch there, and the type travels as a number, not as the name used in CSV.
QString FieldTable::rowText(int row) const
{
    const FieldVariableRecord r = variableAt(row);
    return QStringList({r.name, QString::number(r.dataType), r.isInput ? QStringLiteral("1") : QStringLiteral("0"),
                        r.defaultValue, r.retain ? QStringLiteral("1") : QStringLiteral("0"), r.description})
               .join(QLatin1Char(','))
           + QLatin1Char('\n');
}

// Replaces a name that is no identifier and a type that has no register form, so insertFromLine()
// can convert these two parts without checking them.
QString FieldTable::sanitizePastedLine(const QString &line)
{
    QStringList parts = line.split(QLatin1Char(','));
    if (!parts.isEmpty() && !isValidIdentifier(parts[0].trimmed()))
        parts[0] = QStringLiteral("NONAME");
    if (parts.size() > 1) {
        bool ok = false;
        const int type = parts[1].toInt(&ok);
        if (!ok || !hasRegisterForm(type))
            parts[1] = QStringLiteral("3");
    }
    return parts.join(QLatin1Char(','));
}

int FieldTable::insertFromLine(const QString &line, int position)
{
    FieldVariableRecord r;
    const QStringList parts = sanitizePastedLine(line).split(QLatin1Char(','));
    for (int i = 0; i < parts.size() && i < 6; ++i) {
        QString part = parts[i];
        // rowText() ends its line with a line feed, so an empty description arrives as a lone line
        // feed, and a filled one has it attached.
        if (part == QLatin1String("\n"))
            break;
        if (part.endsWith(QLatin1Char('\n')))
            part.chop(1);
        switch (i) {
        case 0:
            r.name = uniqueVariableName(part);
            break;
        case 1:
            r.dataType = part.toInt();
            break;
        case 2:
            r.isInput = part.toInt() != 0;
            break;
        case 3:
            r.defaultValue = part;
            break;
        case 4:
            r.retain = part.toInt() != 0;
            break;
        default:
            r.description = part;
        }
    }
    // Allocating before inserting means that a full area returns -1 and leaves the table
    // untouched.
    if (!allocateAddress(r, {}, 0))
        return -1;
    if (position < 0 || position > m_variables.size())
        position = m_variables.size();
    insertRecord(position, r);
    return position;
}

bool FieldTable::isVariableBound(const QString &name, const QString &address) const
{
    return m_owner && m_owner->isVariableBound(name, address);
}

void FieldTable::renameBoundVariable(const QString &address, const QString &name)
{
    // The owner takes the name first, so the arguments change places here. Both are strings, and
    // the compiler would not notice a mix-up.
    if (m_owner)
        m_owner->renameBoundVariable(name, address);
}

// recordFromCsvFields() reads the columns by position and accepts just the words written here,
// such as Input and Yes, so the two methods have to change together.
QString FieldTable::csvText(const QString &separator) const
{
    QString text = QStringList({QStringLiteral("Name"), QStringLiteral("Data Type"), QStringLiteral("Register Type"),
                                QStringLiteral("Init Value"), QStringLiteral("Address"), QStringLiteral("Modbus Address"),
                                QStringLiteral("Retain"), QStringLiteral("Description")})
                       .join(separator)
                   + QLatin1Char('\n');
    for (const FieldVariableRecord &r : m_variables)
        text += QStringList({r.name, varTypeNameOf(r.dataType), r.isInput ? QStringLiteral("Input") : QStringLiteral("Holding"),
                             r.defaultValue, r.address, r.modbusAddress, r.retain ? QStringLiteral("Yes") : QStringLiteral("No"),
                             quoteCsvField(r.description, separator)})
                    .join(separator)
                + QLatin1Char('\n');
    return text;
}

// Missing fields keep their defaults and fields past the eighth are ignored. A row without
// addresses passes here and is refused later by validateImportedAddress(). On false, r may be half
// filled.
bool FieldTable::recordFromCsvFields(const QStringList &fields, const QSet<QString> &takenNames,
                                     FieldVariableRecord &r) const
{
    r = FieldVariableRecord();
    for (int i = 0; i < fields.size() && i < 8; ++i) {
        const QString &f = fields[i];
        switch (i) {
        case 0: {
            // Global names, block names and the names of every field variable are taken.
            if (!isValidIdentifier(f) || takenNames.contains(f))
                return false;
            r.name = f;
            break;
        }
        case 1:
            if (!varTypeNameIndexes.contains(f))
                return false;
            r.dataType = varTypeNameIndexes.value(f);
            break;
        case 2:
            if (f != QLatin1String("Input") && f != QLatin1String("Holding"))
                return false;
            r.isInput = f == QLatin1String("Input");
            break;
        case 3:
            r.defaultValue = f;
            break;
        case 4:
            r.address = f;
            break;
        case 5:
            r.modbusAddress = f;
            break;
        case 6:
            if (f != QLatin1String("Yes") && f != QLatin1String("No"))
                return false;
            r.retain = f == QLatin1String("Yes");
            break;
        default:
            r.description = f;
        }
    }
    return true;
}

// Works all or nothing: accepted rows gather in fresh and reach the table only after the last line
// has passed, so an early return leaves the variables as they were and does not set added.
FieldTable::CsvResult FieldTable::importCsvText(const QString &text, int *added)
{
    QList<FieldVariableRecord> context = m_variables;
    if (m_owner)
        context << m_owner->otherFieldTableVariables(this);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QSet<QString> takenNames;
    if (m_owner) {
        for (const QString &n : m_owner->globalVariableNames())
            takenNames.insert(n);
        for (const QString &n : m_owner->blockNames())
            takenNames.insert(n);
    }
    for (const FieldVariableRecord &c : context)
        takenNames.insert(c.name);
    QList<FieldVariableRecord> fresh;
    m_areaCache.clear();
    m_cacheAreas = true;
    // Ends the caching on every way out, including the early returns. Counts left behind would be
    // wrong for the next list, which may hold other rows.
    struct EndCache {
        FieldTable *t;
        ~EndCache()
        {
            t->m_cacheAreas = false;
            t->m_areaCache.clear();
        }
    } endCache{this};
    // Starts at 1 because the first line holds the column titles.
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        FieldVariableRecord r;
        if (!recordFromCsvFields(splitCsvFields(line), takenNames, r))
            return CsvBadFields;
        if (!validateImportedAddress(r, context))
            return CsvBadAddress;
        // An accepted row joins the context at once, so a later line cannot claim its registers;
        // the name set below does the same for its name.
        context << r;
        takenNames.insert(r.name);
        fresh << r;
    }
    if (!fresh.isEmpty()) {
        // The range is inclusive: three new rows after five existing ones are announced as 5 to 7.
        if (m_model)
            m_model->announceInsert(m_variables.size(), m_variables.size() + fresh.size() - 1);
        m_variables << fresh;
        // The list has already grown by all new rows. With five counted rows and three new ones,
        // placesAdded() compares 5 with 7 and adds nothing, so the next places() call recounts; a
        // single new row is added directly.
        for (const FieldVariableRecord &r : qAsConst(fresh)) {
            placesAdded(r);
            indexAdded(r.name);
        }
        if (m_model)
            m_model->announceInserted();
    }
    if (added)
        *added = fresh.size();
    return CsvImported;
}

void FieldTable::removeVariable(int row)
{
    if (row < 0 || row >= m_variables.size())
        return;
    // Taken out before the search below, which would otherwise find the row itself and return each
    // time.
    const FieldVariableRecord r = takeRecord(row);
    // A variable that still stands in a table (the other end of a move) keeps its registers.
    QList<FieldVariableRecord> remaining = m_variables;
    if (m_owner)
        remaining << m_owner->otherFieldTableVariables(this);
    for (const FieldVariableRecord &other : remaining)
        if (other.name == r.name && other.address == r.address)
            return;
    if (isVariableBound(r.name, r.address))
        renameBoundVariable(r.address, r.name);
}

// With a model the whole decision is left to it. Otherwise only a bound variable raises the
// question, and false means that the row is still there.
bool FieldTable::removeVariableAsking(int row)
{
    if (m_model)
        return m_model->removeVariable(row, false);
    if (row < 0 || row >= m_variables.size())
        return false;
    const FieldVariableRecord &r = m_variables[row];
    if (isVariableBound(r.name, r.address)
        && handedPrompts(prompts(), "The field table")
                .question(nullptr, QStringLiteral("warning"),
                    QStringLiteral("This variable has already bound to Resigter.Are you sure delete it?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return false;
    removeVariable(row);
    return true;
}

// A null addressBefore means that none was given, and the row's present address is used. An empty
// but non-null string is kept, so a row that had no address can be recorded as such.
void FieldTable::pushCellEdit(const QModelIndex &index, const QVariant &newValue, const QVariant &oldValue,
                              const QString &addressBefore)
{
    m_undoStack.push(new EditCellDataCommand(this, index.row(), index.column(), newValue, oldValue,
                                             addressBefore.isNull() ? variableAt(index.row()).address : addressBefore));
}

// Goes through the model's setData(), so a command's value passes the same checks as a typed one.
// The flag marks the change as coming from a command. Without a model nothing changes.
bool FieldTable::setCellData(int row, int column, const QVariant &value)
{
    if (!m_model)
        return false;
    m_model->setApplyingCommand(true);
    const bool changed = m_model->setData(m_model->index(row, column), value, Qt::EditRole);
    // A refused edit leaves the flag set; the next user edit must still be recorded.
    m_model->setApplyingCommand(false);
    return changed;
}

// The name and the address may have been taken since the record was saved, so both are checked
// again and replaced where needed. Returns false, inserting nothing, when the area has no room.
bool FieldTable::restoreVariable(int row, const FieldVariableRecord &record)
{
    FieldVariableRecord r = record;
    r.name = uniqueVariableName(record.name);
    if (!applyAddress(r, record.address, false, -1) && !allocateAddress(r, {}, 0))
        return false;
    insertVariable(row, r);
    return true;
}

int FieldTable::insertVariableWithUndo()
{
    auto *command = new InsertVarCommand(this);
    m_undoStack.push(command);
    return m_variables.size();
}

void FieldTable::deleteRowWithUndo(int row)
{
    if (row >= 0 && row < m_variables.size())
        m_undoStack.push(new DeleteVarCommand(this, row));
}

int FieldTable::pasteLineWithUndo(const QString &line)
{
    auto *command = new PasteVarCommand(this, line);
    m_undoStack.push(command);
    return command->row();
}

// The command gets the last row, so the dropped variables must already stand at the end of the
// list.
void FieldTable::dropVariables()
{
    if (!m_variables.isEmpty())
        m_undoStack.push(new DropVarCommand(this, m_variables.size() - 1));
}

void FieldTable::dragVariables(int row)
{
    if (row >= 0 && row < m_variables.size())
        m_undoStack.push(new DragVarCommand(this, row));
}

void FieldTable::recalcAddressesWithUndo(const QList<int> &rows)
{
    QList<int> all = rows;
    // An empty list means every row, so the saved addresses have to cover them all.
    if (all.isEmpty())
        for (int i = 0; i < m_variables.size(); ++i)
            all << i;
    const QMap<int, QString> before = addressesOfRows(all);
    // Gets the original list, not the filled one: an empty list packs from offset 0, while a list
    // naming every row would start at the lowest offset in use. The old addresses are read first
    // because this call overwrites them.
    recalcAddresses(rows);
    m_undoStack.push(new RecalcAddressCommand(this, before, addressesOfRows(all)));
}

// Returns the path really written, with .csv added when it is missing, so "a.txt" becomes
// "a.txt.csv". An empty result means that the table or the path was empty, or that writing failed;
// error is handed on only to the write.
QString FieldTable::exportCsvFile(const QString &path, const QString &separator, QString *error) const
{
    if (m_variables.isEmpty() || path.isEmpty())
        return QString();
    QString target = path;
    if (!target.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        target += QStringLiteral(".csv");
    if (!writeFileWhole(target, csvText(separator).toUtf8(), error))
        return QString();
    return target;
}

FieldTable::CsvResult FieldTable::importCsvFile(const QString &path, int *added)
{
    QFile file(path);
    // Text mode turns CR LF into a plain line feed on reading; importCsvText() still strips a
    // carriage return for text that comes from elsewhere.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return CsvUnreadable;
    return importCsvText(QString::fromUtf8(file.readAll()), added);
}
