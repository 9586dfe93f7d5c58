// POU bodies, initialisation, the configuration with its tasks, and VARIABLES.csv.
#include "CodeGen.h"

#include <algorithm>
#include <numeric>

namespace iec2c {

// Decides from the type alone whether its defaults need generated code. genInit uses the answer to
// skip a structure without an initialiser and the loop over an array's elements. A null type
// answers false.
bool CodeGen::hasNonZeroDefault(const TypePtr &t)
{
    if (!t)
        return false;
    // An initialiser counts whatever its value, so a type declared with := 0 also answers true.
    // That costs a redundant assignment, never a missing one.
    if (t->init)
        return true;
    switch (t->kind) {
    case Type::Struct:
        // Types shared by many fields would be walked once per path.
        if (m_allZeroDefault.count(t.get()))
            return false;
        for (auto &f : t->fields)
            if (f.init || hasNonZeroDefault(f.type))
                return true;
        // Only false answers are remembered, and only after every field has been looked at; a true
        // one leaves the loop early and is worked out again. Without the set, structures nested 20
        // deep with two fields of the next type each would be walked about a million times.
        m_allZeroDefault.insert(t.get());
        return false;
    case Type::Array:
        // One element speaks for all of them, so the length of the array does not matter here.
        return hasNonZeroDefault(t->elem);
    // An instance needs its _init__ call even if all its members start at zero, because that call
    // also sets pointers and flags.
    case Type::FunctionBlock:
        return true;
    default:
        return false;
    }
}

// Returns the initial value as a C expression and writes nothing itself. An explicit initialiser
// wins over the one of the type. It is meant for elementary-like types: any other type gets a
// zeroed compound literal, whatever its initialiser says.
std::string CodeGen::initValueCode(const TypePtr &type, const InitPtr &init, const SrcPos &pos)
{
    InitPtr in = init ? init : type->init;
    if (!types::isElementaryLike(type))
        return "(" + type->cname + "){0}";
    // Without a usable single expression an enumeration starts at its first listed value, and
    // anything else, an enumeration without values included, at a zero cast to its C type.
    if (!in || in->kind != InitValue::Single || !in->expr)
        return type->kind == Type::Enum && !type->values.empty() ? type->enumCode(0) : "((" + type->cname + ")0)";
    Val v = genExpr(*in->expr, type);
    // An expression of type Error still yields a well-formed zero, so the generated text stays
    // complete and the remaining declarations can be checked in the same run.
    if (v.type->kind == Type::Error)
        return "((" + type->cname + ")0)";
    // A line number of 0 marks an initialiser without a position of its own; messages then point
    // at the declaration passed in as pos.
    return cutString(convertTo(v, type, in->pos.line ? in->pos : pos, "initial value"), type, v);
}

// Writes the assignments that bring the C lvalue lv to its initial value, recursing through
// fields, elements and instances. It writes nothing where zero is already right, so the target
// must have been zeroed before: _init__ and initGlobal do it with memset, functions and
// temporaries with = {0}.
void CodeGen::genInit(std::ostringstream &os, const std::string &lv, const TypePtr &type, const InitPtr &init,
    const SrcPos &pos, int indent)
{
    InitPtr in = init ? init : type->init;
    switch (type->kind) {
    case Type::Elem:
    case Type::Enum:
        if (in) {
            if (in->kind != InitValue::Single) {
                m_diag.error(in->pos.line ? in->pos : pos, "a " + type->name + " takes a single initial value");
                return;
            }
            // The value passed on is already the merged one, so a default of the type takes the
            // same path as an explicit value.
            os << ind(indent) << lv << " = " << initValueCode(type, in, pos) << ";\n";
        } else if (type->kind == Type::Enum && !type->numbers.empty() && type->numbers.front() != 0) {
            // an enumeration starts at its first value, whatever its number
            os << ind(indent) << lv << " = " << type->enumCode(0) << ";\n";
        }
        return;
    case Type::Struct: {
        if (!in && !hasNonZeroDefault(type))
            return; // the instance starts zeroed
        // An initialiser of the wrong shape is reported and then dropped, so the fields still get
        // their own defaults below.
        if (in && in->kind != InitValue::StructList) {
            m_diag.error(in->pos.line ? in->pos : pos, "structure " + type->name + " takes (field := value, ...)");
            in = nullptr;
        }
        // Walks the fields of the type and not the list, so fields the list leaves out get their
        // defaults. A value from the list beats the field's default, and if a name stands twice in
        // the list the later value wins, as the inner loop does not stop at a match.
        for (auto &f : type->fields) {
            InitPtr fi = f.init;
            if (in)
                for (auto &x : in->fields)
                    if (x.first == f.name)
                        fi = x.second;
            genInit(os, lv + "." + f.name, f.type, fi, pos, indent);
        }
        // The loop above looks up only names the type has, so an unknown name in the list would
        // pass unnoticed without this second check.
        if (in)
            for (auto &x : in->fields)
                if (!type->field(x.first))
                    m_diag.error(
                        in->pos.line ? in->pos : pos, "'" + x.first + "' is not a field of structure " + type->name);
        return;
    }
    case Type::Array: {
        long long n = type->elementCount();
        // Views the table as a flat run of elements, so one index serves any number of dimensions.
        // For a table of 2 by 3, element [1][1] is reached with index 1 * 3 + 1 = 4.
        std::string elemRef = "((" + type->elem->cname + " *)&(" + lv + ").table)";
        long long k = 0;
        if (in && in->kind != InitValue::ArrayList) {
            m_diag.error(in->pos.line ? in->pos : pos, "an array takes [value, n(value), ...]");
            in = nullptr;
        }
        // Defaults go to all elements first and the list is written over them. Elements that the
        // list skips or does not reach thus keep the default of their type.
        if (hasNonZeroDefault(type->elem)) {
            // The loop variable gets a fresh name, because the element's own initialisation may
            // write another such loop inside this one.
            std::string i = tmp();
            os << ind(indent) << "for (long long " << i << " = 0; " << i << " < " << n << "; ++" << i << ") {\n";
            genInit(os, elemRef + "[" + i + "]", type->elem, nullptr, pos, indent + 1);
            os << ind(indent) << "}\n";
        }
        if (in) {
            for (auto &item : in->items) {
                // Takes the most precise position there is: the item's, else the list's, else the
                // declaration's.
                const SrcPos &at = item.pos.line ? item.pos : in->pos.line ? in->pos : pos;
                // compared unsigned: a count beyond LLONG_MAX is no negative number
                if (item.repeat > (unsigned long long)(n - k)) {
                    // n - k is the room left. In an array of 10 with 8 elements filled, a count of
                    // 3 exceeds the 2 left and gets the second message; a count of 11 could never
                    // fit and gets the first. Either way the rest of the list is given up.
                    if (item.repeat > (unsigned long long)n)
                        m_diag.error(at, "the repetition count " + std::to_string(item.repeat)
                                + " is larger than the array's " + std::to_string(n) + " elements");
                    else
                        m_diag.error(at, "too many initial values for an array of " + std::to_string(n) + " elements");
                    return;
                }
                // A repetition without a value only moves the position on, leaving those elements
                // at their defaults.
                if (!item.value) {
                    k += (long long)item.repeat;
                    continue;
                }
                // More than four equal simple values become one loop: 5(7) at position 2 gives a
                // loop from 2 to below 7. Shorter runs, and elements that are structures, arrays
                // or instances, are written out one by one below, since each may need several
                // statements.
                if (item.repeat > 4 && types::isElementaryLike(type->elem)) {
                    std::string i = tmp();
                    // The value is generated once for the whole run, so a faulty expression is
                    // also reported once and not per element.
                    std::string v = initValueCode(type->elem, item.value, pos);
                    os << ind(indent) << "for (long long " << i << " = " << k << "; " << i << " < "
                       << k + (long long)item.repeat << "; ++" << i << ") " << elemRef << "[" << i << "] = " << v
                       << ";\n";
                    k += (long long)item.repeat;
                    continue;
                }
                // k advances together with r and stands behind the run afterwards, which is where
                // the next item starts.
                for (unsigned long long r = 0; r < item.repeat; ++r, ++k)
                    genInit(os, elemRef + "[" + std::to_string(k) + "]", type->elem, item.value, pos, indent);
            }
        }
        return;
    }
    case Type::FunctionBlock:
        // The generated call names retain__, so the C function around it must have one: _init__
        // takes it as a parameter, config_init__ and its parts declare it as a local. The call
        // clears the whole instance, so the members' values from the declaration must come after
        // it.
        os << ind(indent) << type->pou->name << "_init__(&(" << lv << "), retain__);\n";
        genFbMemberInits(os, lv, type, in, pos, indent);
        return;
    default:
        return;
    }
}

// (input := value, ...) of an instance that is already initialised
void CodeGen::genFbMemberInits(std::ostringstream &os, const std::string &lv, const TypePtr &type, const InitPtr &in,
    const SrcPos &pos, int indent)
{
    // Without a list the instance stays as its _init__ left it.
    if (!in)
        return;
    if (in->kind != InitValue::StructList) {
        m_diag.error(in->pos.line ? in->pos : pos, "a function block instance takes (input := value, ...)");
        return;
    }
    const Scope &sc = m_scopes[type->pou];
    for (auto &x : in->fields) {
        const Var *m = sc.find(x.first);
        // Only names stored in the instance can be set from outside. A temporary is found in the
        // scope too, but it has no place in the structure.
        if (!m || m->storage != Var::Member) {
            m_diag.error(
                in->pos.line ? in->pos : pos, "'" + x.first + "' is not a member of function block " + type->name);
            continue;
        }
        // Giving EN or ENO a value counts as using them, so the test of EN must appear in the
        // block's body. The mark is taken up when resolveEnableMarkers runs over the finished
        // text.
        if (m->name == "EN" || m->name == "ENO")
            m_enableWired.insert(type->pou);
        // A nested instance goes through genInit and so has its _init__ run again before the inner
        // list is applied. Other members are written through their wrapper: directly in .value, or
        // through the pointer held there in pointer form.
        if (m->type->kind == Type::FunctionBlock)
            genInit(os, lv + "." + m->name, m->type, x.second, pos, indent);
        else
            genInit(os, m->pointerForm ? "(*(" + lv + ")." + m->name + ".value)" : lv + "." + m->name + ".value",
                m->type, x.second, pos, indent);
    }
}

const Var *CodeGen::findGlobal(const std::string &name) const { return m_globals.find(name); }

// Packs an address into one 32-bit record: area in bits 0 to 2, size in bytes from bit 3, block in
// bits 8 to 15, index in bits 16 to 31. %MD2.5 gives 2 + (4 << 3) + (2 << 8) + (5 << 16) = 328226.
// The record is written only on success; callers must not use it after false.
bool parseLocation(const std::string &loc, unsigned &record, char &sizeLetter)
{
    // %IX0.0, %QW1, %MD2.5
    if (loc.size() < 3 || loc[0] != '%')
        return false;
    unsigned area;
    switch (loc[1]) {
    case 'I':
        area = 0;
        break;
    case 'Q':
        area = 1;
        break;
    case 'M':
        area = 2;
        break;
    default:
        return false;
    }
    size_t i = 2;
    // The size letter may be left out: %I0.0 is read as %IX0.0.
    sizeLetter = 'X';
    if (i < loc.size() && std::isalpha((unsigned char)loc[i]))
        sizeLetter = loc[i++];
    unsigned size;
    switch (sizeLetter) {
    // X and B share size 1, so %IX0.3 and %IB0.3 give the same record. Only the returned letter
    // tells them apart, which is why locatable needs it.
    case 'X':
    case 'B':
        size = 1;
        break;
    case 'W':
        size = 2;
        break;
    case 'D':
        size = 4;
        break;
    case 'L':
        size = 8;
        break;
    default:
        return false;
    }
    std::vector<unsigned long> nums;
    while (i < loc.size()) {
        size_t j = i;
        while (j < loc.size() && std::isdigit((unsigned char)loc[j]))
            ++j;
        // No digit where a number must start: this refuses two dots in a row, a second letter and
        // the * of an incomplete address.
        if (j == i)
            return false;
        // a number beyond any block or index is refused below, however long it is
        unsigned long n = 0;
        // Capping after each digit also keeps the product small, at most 655369, so no length of
        // digits can overflow and wrap back into the valid range.
        for (size_t k = i; k < j; ++k)
            n = std::min(n * 10 + unsigned(loc[k] - '0'), 65536ul);
        nums.push_back(n);
        i = j;
        if (i < loc.size()) {
            if (loc[i] != '.')
                return false;
            ++i;
        }
    }
    if (nums.empty() || nums.size() > 2)
        return false;
    // A single number is the index in block 0, so %QW1 means the same as %QW0.1.
    unsigned long block = nums.size() == 2 ? nums[0] : 0, index = nums.back();
    if (block > 255 || index > 65535)
        return false;
    record = area | (size << 3) | unsigned(block << 8) | unsigned(index << 16);
    return true;
}

// Accepts just the three-character forms %I*, %Q* and %M*. With a size letter, as in %IW*, the
// text is no match here and parseLocation refuses it. emitInit gives a variable with such an
// address its own storage.
bool isIncompleteLocation(const std::string &loc)
{
    return loc.size() == 3 && loc[0] == '%' && (loc[1] == 'I' || loc[1] == 'Q' || loc[1] == 'M') && loc[2] == '*';
}

// Tells whether a type may stand at an address with this size letter: the widths have to agree,
// because the generated code reads and writes the IO image through a pointer to the variable's own
// type. BOOL fits both X and B. Arrays, structures, enumerations and a null type are refused.
bool locatable(const TypePtr &t, char size)
{
    if (!t || t->kind != Type::Elem)
        return false;
    const std::string &n = t->name;
    switch (size) {
    case 'X':
        return n == "BOOL";
    case 'B':
        return n == "SINT" || n == "USINT" || n == "BYTE" || n == "BOOL" || n == "STRING";
    case 'W':
        return n == "INT" || n == "UINT" || n == "WORD";
    case 'D':
        return n == "DINT" || n == "UDINT" || n == "REAL" || n == "DWORD" || n == "TIME" || n == "DATE" || n == "TOD"
            || n == "DT";
    case 'L':
        return n == "LINT" || n == "ULINT" || n == "LREAL" || n == "LWORD";
    }
    return false;
}

// A STRING at a byte address spans 127 bytes: its last byte must lie in the block too.
std::string resolveCall(unsigned rec, const TypePtr &type)
{
    std::string c = "__iec_resolve(" + std::to_string(rec) + "u)";
    if (types::isString(type)) {
        // The test asks for the last byte's record as well: for index 10 that is index 136, with
        // area, size and block unchanged. Index 65409 is the highest that still works, as 65409 +
        // 126 = 65535; one more would not fit the 16 bits, so the result is a plain 0, a null
        // pointer.
        unsigned index = rec >> 16;
        if (index + 126 > 0xffff)
            return "0";
        unsigned last = (rec & 0xffffu) | ((index + 126) << 16);
        c = "(__iec_resolve(" + std::to_string(last) + "u) ? " + c + " : 0)";
    }
    return c;
}

// Points a located variable at its place in the IO image; an address that
// does not resolve leaves it on its own value and fails config_init__.
void emitResolved(std::ostringstream &os, const std::string &var, const std::string &ctype, const std::string &resolve,
    const std::string &address)
{
    // The braces give each p__ a scope of its own, so many located variables can be bound in one C
    // function. The variable must be in pointer form, with .value as the pointer and .fvalue as
    // its own storage.
    os << "    {\n        void *p__ = " << resolve << "; /* " << address << " */\n";
    os << "        " << var << ".value = p__ ? (" << ctype << " *)p__ : &" << var << ".fvalue;\n";
    os << "        if (!p__) __iec_unresolved = 1;\n    }\n";
}

// Writes the static _init__ function of a block or program. It clears the instance and then,
// member by member, sets the pointer, the retain flag and the initial value. The members' texts
// are collected first, so that inParts can divide a long function between members.
void CodeGen::emitInit(const Pou &pou)
{
    const Scope &sc = m_scopes[&pou];
    m_scope = &sc;
    m_pou = &pou;
    std::ostringstream head;
    head << "static void " << pou.name << "_init__(" << pou.name << " *data__, IEC_BOOL retain__)\n{\n";
    // genInit leaves out whatever starts at zero, so the instance has to be cleared before any
    // member is set.
    head << "    memset(data__, 0, sizeof(*data__));\n";
    std::vector<std::string> members;
    std::ostringstream one;
    m_os = &one;
    for (auto &v : sc.vars) {
        if (v.storage != Var::Member)
            continue;
        // The loop body leaves through many continue statements, so a member's text is collected
        // at the start of the next round. Members that wrote nothing add no entry.
        if (one.tellp() > 0) {
            members.push_back(one.str());
            one.str("");
        }
        std::ostringstream &os = one;
        std::string m = "data__->" + v.name;
        // NON_RETAIN on the member beats RETAIN, and both beat the retain__ that the owner of the
        // instance passes in.
        std::string flags = v.nonRetain ? "0" : v.retain ? "__IEC_RETAIN_FLAG" : "(retain__ ? __IEC_RETAIN_FLAG : 0)";
        if (v.type->kind == Type::FunctionBlock) {
            // An external instance is a pointer to the global one and is not initialised here,
            // since the global has its own initialisation. A missing or differently typed global
            // is an error only if there is a configuration that could have declared it.
            if (v.section == VarSection::External) {
                const Var *g = findGlobal(v.name);
                if (g && g->type == v.type)
                    os << "    " << m << " = &" << g->cname << ";\n";
                else if (m_hasConfig)
                    m_diag.error(v.pos, "external '" + v.name + "' has no global instance of " + v.type->name);
                continue;
            }
            // The inner retain__ hides the parameter of the same name, so the nested _init__ call
            // written by genInit picks up the instance's own RETAIN or NON_RETAIN.
            if (v.retain || v.nonRetain) {
                os << "    {\n        IEC_BOOL retain__ = " << (v.retain ? 1 : 0) << ";\n";
                genInit(os, m, v.type, v.init, v.pos, 2);
                os << "    }\n";
            } else {
                genInit(os, m, v.type, v.init, v.pos, 1);
            }
            continue;
        }
        if (v.section == VarSection::External) {
            const Var *g = findGlobal(v.name);
            if (!g) {
                if (m_hasConfig)
                    m_diag.error(v.pos, "external variable '" + v.name + "' has no global declaration");
                // Without a global the pointer goes to the member's own storage, so the body can
                // still read and write through .value.
                os << "    " << m << ".value = &" << m << ".fvalue;\n";
                continue;
            }
            if (!types::same(g->type, v.type))
                m_diag.error(v.pos,
                    "external '" + v.name + "' is declared " + v.type->name + " but the global is " + g->type->name);
            // A writable external would let the program change a constant through the back door.
            if (!v.constant && g->constant)
                m_diag.error(v.pos, "external '" + v.name + "' of a constant global must be CONSTANT");
            // For a global in pointer form its pointer is copied, not the address of its wrapper,
            // so the global must be bound before this code runs. No flags are set, as retention
            // belongs to the global.
            os << "    " << m << ".value = " << (g->pointerForm ? g->cname + ".value" : "&" + g->cname + ".value")
               << ";\n";
            continue;
        }
        if (!v.location.empty() && !isIncompleteLocation(v.location)) {
            unsigned rec;
            char size;
            if (!parseLocation(v.location, rec, size)) {
                m_diag.error(v.pos, "invalid located address " + v.location);
                continue;
            }
            if (!locatable(v.type, size))
                m_diag.error(v.pos, "a " + v.type->name + " cannot be located at " + v.location);
            // The binding comes first because the initial value below is written through .value,
            // into the IO image or into the member's own storage if the address did not resolve.
            emitResolved(os, m, v.type->cname, resolveCall(rec, v.type), v.location);
            os << "    " << m << ".flags = " << flags << ";\n";
            // Only an explicit initial value is written. Without one, what stands in the IO image
            // is left alone.
            if (v.init)
                genInit(os, "(*" + m + ".value)", v.type, v.init, v.pos, 1);
            continue;
        }
        if (v.pointerForm) {
            // With no address to resolve, a member in pointer form starts out pointing at its own
            // storage, and the initial value goes there directly.
            os << "    " << m << ".value = &" << m << ".fvalue;\n";
            os << "    " << m << ".flags = " << flags << ";\n";
            genInit(os, m + ".fvalue", v.type, v.init, v.pos, 1);
        } else {
            os << "    " << m << ".flags = " << flags << ";\n";
            genInit(os, m + ".value", v.type, v.init, v.pos, 1);
        }
    }
    // Adds the last member's text, which no further round of the loop collects. It is pushed even
    // if empty, so members has at least one entry and parts.front() below exists.
    members.push_back(one.str());
    m_os = &m_bodies;
    std::ostringstream &os = m_bodies;
    const std::vector<std::string> parts = inParts(members);
    if (parts.size() < 2) {
        os << head.str() << parts.front();
    } else {
        std::string calls;
        // The parts are static functions without prototypes, so they go out before the _init__
        // function that calls them. Each call passes retain__ on, as the member code in the part
        // refers to it.
        for (size_t i = 0; i < parts.size(); ++i) {
            const std::string part = pou.name + "_init__part" + std::to_string(i + 1);
            os << kNoInline << "static void " << part << "(" << pou.name << " *data__, IEC_BOOL retain__)\n{\n"
               << parts[i] << "}\n\n";
            calls += "    " + part + "(data__, retain__);\n";
        }
        os << head.str() << calls;
    }
    // The marker carries no code of its own. If EN and ENO stay unused, resolveEnableMarkers puts
    // ENO = 1 here, once per instance; if they are used, the body sets ENO on every call.
    if (pou.kind == PouKind::FunctionBlock)
        os << enableMarker("init", pou, "");
    os << "}\n\n";
}

// Writes an IEC function as a static C function with its prototype. The result is the variable
// that bears the function's name, kept in __RESULT. RETURN and the normal end both meet at __end,
// where ENO is handed out through ENO__, which may be null.
void CodeGen::emitFunction(const Pou &fn)
{
    const Scope &sc = m_scopes[&fn];
    m_scope = &sc;
    m_pou = &fn;
    std::ostringstream body;
    m_os = &body;
    const Var *res = sc.find(fn.name);
    std::string sig = "static " + res->type->cname + " " + fn.name + "(IEC_BOOL EN, IEC_BOOL *ENO__";
    // The parameters follow the order of the scope's variables, and generated calls must pass
    // their arguments in the same order. PtrParam variables become pointers, Param variables are
    // passed by value.
    for (auto &v : sc.vars) {
        if (v.name == "EN")
            continue;
        if (v.storage == Var::Param)
            sig += ", " + v.type->cname + " " + v.cname;
        else if (v.storage == Var::PtrParam)
            sig += ", " + v.type->cname + " *" + v.cname;
    }
    sig += ")";
    m_protos << sig << ";\n";
    body << sig << "\n{\n";
    body << "    " << res->type->cname << " __RESULT = {0};\n    IEC_BOOL ENO = 1;\n";
    for (auto &v : sc.vars) {
        if (v.storage != Var::Local || v.name == "ENO" || v.cname == "__RESULT")
            continue;
        body << "    " << v.type->cname << " " << v.cname << " = {0};\n";
    }
    // Done before EN is tested, so a call that is switched off returns the default of the result
    // type and not just zero bytes.
    genInit(body, "__RESULT", res->type, nullptr, fn.pos, 1);
    for (auto &v : sc.vars)
        if (v.storage == Var::Local && v.name != "ENO" && v.cname != "__RESULT")
            genInit(body, v.cname, v.type, v.init, v.pos, 1);
    body << "    if (!EN) {\n        if (ENO__)\n            *ENO__ = 0;\n        return __RESULT;\n    }\n";
    // The index facts hold for this body only: they are worked out just before its statements are
    // generated and cleared right after, so none leak into the next POU.
    proveIndexes(fn.body);
    genStmts(fn.body, 1);
    m_indexRanges.clear();
    // The jump to the very next line keeps __end in use when the body has no RETURN, which spares
    // a warning about an unused label.
    body << "    goto __end;\n__end:\n    if (ENO__)\n        *ENO__ = ENO;\n    return __RESULT;\n}\n\n";
    m_bodies << body.str();
}

// Writes the pair _init__ and _body__ of a block or program. The body runs in a fixed order: test
// of EN, temporaries, edges, statements. Its text is held back in a local stream so that split-off
// parts can reach m_bodies ahead of it.
void CodeGen::emitFbOrProgram(const Pou &pou)
{
    const Scope &sc = m_scopes[&pou];
    // emitInit redirects m_os and sets the scope for its own use, so both are set again after it.
    emitInit(pou);
    m_scope = &sc;
    m_pou = &pou;
    std::ostringstream body;
    m_os = &body;
    m_protos << "static void " << pou.name << "_init__(" << pou.name << " *data__, IEC_BOOL retain__);\n";
    m_protos << "static void " << pou.name << "_body__(" << pou.name << " *data__);\n";
    body << "static void " << pou.name << "_body__(" << pou.name << " *data__)\n{\n";
    if (pou.kind == PouKind::FunctionBlock) {
        // With EN off the call ends before edges and statements, so the stored previous inputs
        // stay as they were. A block that declares its own enable gets no such test. All this is
        // only a marker for now and turns into code if some call uses EN or ENO.
        std::string enable = declaresOwnEnable(pou)
            ? ""
            : "    if (!data__->EN.fvalue) {\n        data__->ENO.fvalue = 0;\n        return;\n    }\n";
        body << enableMarker("body", pou, enable + "    data__->ENO.fvalue = 1;\n");
    }
    for (auto &v : sc.vars) {
        if (v.storage != Var::Local)
            continue;
        // A temporary is made anew on each call, while an instance has to keep its state from one
        // call to the next.
        if (types::holdsFunctionBlock(v.type)) {
            m_diag.error(v.pos, "VAR_TEMP cannot hold function block instances");
            continue;
        }
        body << "    " << v.type->cname << " " << v.cname << " = {0};\n";
        genInit(body, v.cname, v.type, v.init, v.pos, 1);
    }
    // R_EDGE / F_EDGE inputs: the edge between the last call's value and this one's, as R_TRIG and F_TRIG give it
    for (auto &v : sc.vars) {
        if (!v.edge)
            continue;
        // The edge is computed before the stored value is replaced, and both happen ahead of the
        // statements, so a RETURN cannot skip the update. The stored value is 0 after _init__: an
        // R_EDGE input that is already on gives an edge in the first call, an F_EDGE input does
        // not.
        std::string now = "(" + v.valueIn("data__->") + " != 0)", prev = "data__->" + v.name + "__prev";
        body << "    const IEC_BOOL " << v.name
             << "__edge = " << (v.edge == 'R' ? now + " && !" + prev : "!" + now + " && " + prev) << ";\n";
        body << "    " << prev << " = " << now << ";\n";
    }
    m_inBody = true;
    // the body's locals (temporaries, edges) live in its own function: only a body without them is split
    bool hasLocals = false;
    for (auto &v : sc.vars)
        hasLocals = hasLocals || v.storage == Var::Local || v.edge;
    std::vector<std::string> statements;
    proveIndexes(pou.body);
    for (auto &st : pou.body) {
        // Each statement gets its own stream, so that inParts can cut only between whole
        // statements.
        std::ostringstream one;
        m_os = &one;
        genStmt(*st, 1);
        statements.push_back(one.str());
    }
    m_indexRanges.clear();
    m_os = &body;
    m_inBody = false;
    // An empty list stands for no splitting and leads to the plain branch, as does a body without
    // statements.
    const std::vector<std::string> parts = hasLocals ? std::vector<std::string> {} : inParts(statements);
    if (parts.size() < 2) {
        for (auto &text : statements)
            body << text;
    } else {
        for (size_t i = 0; i < parts.size(); ++i) {
            const std::string part = pou.name + "_body__part" + std::to_string(i + 1);
            // a RETURN in a part ends the whole body
            const bool returns = parts[i].find("goto __end;") != std::string::npos;
            // A part with a RETURN has its own __end, as a C label is known only inside its
            // function. It reports 1 if it was reached by a jump and 0 if it ran through, and the
            // body passes the 1 on by jumping to its own end.
            m_bodies << kNoInline << (returns ? "static int " : "static void ") << part << "(" << pou.name
                     << " *data__)\n{\n" << parts[i] << (returns ? "    return 0;\n__end:\n    return 1;\n" : "")
                     << "}\n\n";
            body << (returns ? "    if (" + part + "(data__))\n        goto __end;\n" : "    " + part + "(data__);\n");
        }
    }
    // The lone semicolon is needed because a label directly before the closing brace is not valid
    // C before C23.
    body << "    goto __end;\n__end:;\n}\n\n";
    m_bodies << body.str();
}

// gcc's time on one function grows faster than its length: long bodies and
// initialisations go into functions of a bounded number of lines, split
// between whole statements. Kept apart, or gcc would join them again.
const char *const CodeGen::kNoInline = "__attribute__((noinline)) ";

// Joins the texts in order, starting a new part when the next text would take the current one past
// the limit. Texts of 120, 70 and 30 lines give parts of 190 and 30. A single text longer than the
// limit is kept whole in a part of its own. No texts give no parts.
std::vector<std::string> CodeGen::inParts(const std::vector<std::string> &texts)
{
    const size_t kPartLines = 200;
    std::vector<std::string> parts;
    size_t lines = 0;
    for (auto &text : texts) {
        const size_t n = size_t(std::count(text.begin(), text.end(), '\n'));
        if (parts.empty() || (lines + n > kPartLines && lines > 0)) {
            parts.emplace_back();
            lines = 0;
        }
        parts.back() += text;
        lines += n;
    }
    return parts;
}

// Leaves a placeholder for code that depends on whether any call uses the block's EN or ENO. That
// is known only after all bodies are generated, as a later POU may be the first to use them, so
// code and POU are stored under the marker until then.
std::string CodeGen::enableMarker(const std::string &what, const Pou &pou, const std::string &code)
{
    // \x01 appears nowhere else in the text: string literals escape it
    std::string marker = "\x01" + what + " " + pou.name + "\x01";
    m_enableCode[marker] = code;
    m_enableMarkerPou[marker] = &pou;
    return marker;
}

// Replaces the markers in one pass and copies the text between them unchanged. It must run over
// the finished source, when m_enableWired has all its entries; a block marked later would keep the
// short form.
std::string CodeGen::resolveEnableMarkers(const std::string &text) const
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (true) {
        size_t open = text.find('\x01', at);
        if (open == std::string::npos)
            break;
        // A lone opening character ends the search, and the text from there on is copied as it
        // stands.
        size_t close = text.find('\x01', open + 1);
        if (close == std::string::npos)
            break;
        out.append(text, at, open - at);
        std::string marker = text.substr(open, close + 1 - open);
        auto pou = m_enableMarkerPou.find(marker);
        bool wired = pou != m_enableMarkerPou.end() && m_enableWired.count(pou->second);
        if (wired)
            out += m_enableCode.at(marker);
        else if (marker.compare(1, 5, "init ") == 0)
            out += "    data__->ENO.fvalue = 1;\n";
        at = close + 1;
    }
    out.append(text, at, std::string::npos);
    return out;
}

// "CONFIG.RES", or "CONFIG" for the single-resource form
std::string resourcePath(const Configuration &cfg, const Resource &res)
{
    return res.name.empty() ? cfg.name : cfg.name + "." + res.name;
}

// Writes config_init__ and the task table into m_configCode. The globals are initialised here;
// emitProgramsAndTasks then continues the same C function with the program instances and closes
// it.
void CodeGen::emitConfiguration()
{
    std::ostringstream &os = m_configCode;
    m_os = &os;
    m_scope = &m_globals;
    m_pou = nullptr;
    if (m_unit.configs.empty()) {
        // C has no arrays of length zero, so the table holds one empty row and the count of 0
        // tells that it is not a task.
        os << "const IEC_TASK_DESC __iec_tasks[1] = {{0, 0, 0, 0, 0, 0}};\nconst unsigned __iec_task_count = 0;\n\n";
        os << "int config_init__(void)\n{\n";
        spareInits(os);
        // Without a configuration no address is resolved: direct addresses work on their own
        // storage, and config_init__ reports success.
        for (auto &d : m_directAddrs) {
            m_globalDefs << "static __IEC_" << d.second.type->name << "_p " << d.second.cname << ";\n";
            os << "    " << d.second.cname << ".value = &" << d.second.cname << ".fvalue;\n";
            if (d.second.init)
                genInit(os, "(*" + d.second.cname + ".value)", d.second.type, d.second.init, d.second.declaredAt, 1);
        }
        os << "    return 0;\n}\n";
        return;
    }
    const Configuration &cfg = m_unit.configs[0];
    // the globals' initialisations, one text each, in parts when they are many
    std::vector<std::string> globalInits;
    for (auto &g : m_globals.vars) {
        std::ostringstream one;
        m_os = &one;
        initGlobal(one, g);
        globalInits.push_back(one.str());
    }
    m_os = &os;
    const std::vector<std::string> parts = inParts(globalInits);
    // Every function that receives globals' initialisations needs a retain__, because initGlobal
    // assigns it and the _init__ calls pass it. The cast to void avoids a warning where no
    // instance is among them.
    const char *const retainLocal = "    IEC_BOOL retain__ = 0;\n    (void)retain__;\n";
    // A single part gets no function of its own; its text goes straight into config_init__ below.
    for (size_t i = 0; parts.size() > 1 && i < parts.size(); ++i)
        os << kNoInline << "static void config_init__part" << i + 1 << "(void)\n{\n" << retainLocal << parts[i] << "}\n\n";
    // The flag is cleared before anything is bound, since any address that follows may set it and
    // the end of the function returns it.
    os << "int config_init__(void)\n{\n" << retainLocal << "    __iec_unresolved = 0;\n";
    spareInits(os);
    for (size_t i = 0; i < parts.size(); ++i)
        os << (parts.size() > 1 ? "    config_init__part" + std::to_string(i + 1) + "();\n" : parts[i]);
    // config_init__ is still open at this point. The call adds the remaining statements, its
    // return and the closing brace, so nothing may be written to os in between.
    emitProgramsAndTasks(cfg);
}

// the instances that calls through an index out of range use, started as every instance is
void CodeGen::spareInits(std::ostringstream &os) const
{
    for (auto &i : m_spareInstances)
        os << "    " << i.second->name << "_init__(&__iec_spare_" << i.first << "__, 0);\n";
}

// Writes the statements for one global. The memset means that running config_init__ again starts
// the global from zero and not from its last value, which genInit relies on when it skips zeros.
void CodeGen::initGlobal(std::ostringstream &os, const Var &g)
{
    {
        std::string flags = g.retain ? "__IEC_RETAIN_FLAG" : "0";
        if (g.type->kind == Type::FunctionBlock) {
            os << "    memset(&" << g.cname << ", 0, sizeof " << g.cname << ");\n";
            // Plain assignment to the local retain__: each global instance sets it afresh right
            // before its _init__ call, so no value is carried over from the one before.
            os << "    retain__ = " << (g.retain ? 1 : 0) << ";\n";
            genInit(os, g.cname, g.type, g.init, g.pos, 1);
            return;
        }
        os << "    memset(&" << g.cname << ", 0, sizeof " << g.cname << ");\n";
        // Any location left at this point must parse, because generate has already reported and
        // cleared incomplete ones such as %I*.
        if (!g.location.empty()) {
            unsigned rec;
            char size;
            if (!parseLocation(g.location, rec, size)) {
                m_diag.error(g.pos, "invalid located address " + g.location);
                return;
            }
            if (!locatable(g.type, size))
                m_diag.error(g.pos, "a " + g.type->name + " cannot be located at " + g.location);
            emitResolved(os, g.cname, g.type->cname, resolveCall(rec, g.type), g.location);
            os << "    " << g.cname << ".flags = " << flags << ";\n";
            if (g.init)
                genInit(os, "(*" + g.cname + ".value)", g.type, g.init, g.pos, 1);
            return;
        }
        os << "    " << g.cname << ".flags = " << flags << ";\n";
        genInit(os, g.cname + ".value", g.type, g.init, g.pos, 1);
    }
}

// Collects the tasks of all resources, ties each program to its task, and writes the instances'
// initialisation into the still open config_init__. The task functions and the table are gathered
// in a stream of their own, because they can only follow once that function is closed.
void CodeGen::emitProgramsAndTasks(const Configuration &cfg)
{
    std::ostringstream &os = m_configCode;
    m_os = &os;
    std::ostringstream tasks;
    struct TaskOut
    {
        std::string name, cname, cond;
        // 0 is a task that runs by time, 1 one that starts on its SINGLE condition.
        unsigned kind = 0;
        // The interval is in milliseconds; 0 means not given and is replaced by the common tick at
        // the end.
        long long interval = 0, priority = 0;
        std::vector<std::string> body;
        bool readsTick = false; // its programs use time: it reads the tick when it starts
    };
    std::vector<TaskOut> outs;
    std::set<std::string> instNames;
    std::vector<ProgramRef> programs;
    for (auto &res : cfg.resources) {
        // the single-resource form has no resource name: its names start with the configuration's
        std::string resC = res.name.empty() ? cfg.name : res.name;
        // Task names are looked up per resource, so two resources may both have a task FAST. The
        // index stored is the place in outs, which holds the tasks of all resources.
        std::map<std::string, size_t> taskIndex;
        for (auto &t : res.tasks) {
            if (taskIndex.count(t.name)) {
                m_diag.error(t.pos, "duplicate task '" + t.name + "'");
                continue;
            }
            TaskOut to;
            to.name = t.name;
            to.cname = resC + "__task_" + t.name;
            if (t.interval) {
                const int errorsBefore = m_diag.errorCount();
                Val iv = genExpr(*t.interval);
                long long ms = 0;
                if (!types::isTime(iv.type) || t.interval->kind != Expr::TimeLit) {
                    if (iv.type->kind != Type::Error)
                        m_diag.error(t.pos, "task INTERVAL must be a TIME literal such as T#20ms");
                } else {
                    // Takes the number behind the first closing bracket of the generated literal,
                    // that is, behind its cast: a text such as ((T)20) gives 20, as atoll stops at
                    // the next bracket.
                    std::string c = iv.code;
                    size_t p = c.find(')');
                    ms = std::atoll(c.c_str() + p + 1);
                }
                if (m_diag.errorCount() > errorsBefore)
                    ms = 0; // a literal beyond TIME's range: refused, and its value used nowhere
                else if (ms <= 0 && iv.type->kind != Type::Error && types::isTime(iv.type))
                    m_diag.error(t.pos, "task INTERVAL must be positive");
                to.interval = ms;
            }
            if (t.priority && !constInt(t.priority.get(), to.priority))
                m_diag.error(t.pos, "task PRIORITY must be an integer");
            if (t.single) {
                Val c = genExpr(*t.single);
                if (c.type->kind != Type::Error && !types::isBool(c.type))
                    m_diag.error(t.pos, "SINGLE needs a BOOL variable");
                // SINGLE takes precedence: a task that also has an INTERVAL is started by its
                // condition, and the interval neither enters the common tick nor reaches the
                // table.
                to.kind = 1;
                to.cond = c.code;
            }
            if (!t.single && !t.interval)
                m_diag.warning(
                    t.pos, "task '" + t.name + "' has neither INTERVAL nor SINGLE; it runs at the common tick");
            // The index is taken before the task is appended, so it names the place the task is
            // about to get.
            taskIndex[t.name] = outs.size();
            outs.push_back(to);
        }
        for (auto &pi : res.programs) {
            auto pit = m_pous.find(pi.type);
            if (pit == m_pous.end() || pit->second->kind != PouKind::Program) {
                m_diag.error(pi.pos, "unknown program type '" + pi.type + "'");
                continue;
            }
            if (!instNames.insert(res.name + "." + pi.name).second) {
                m_diag.error(pi.pos, "duplicate program instance '" + pi.name + "'");
                continue;
            }
            if (const Var *g = m_globals.find(pi.name)) {
                // The clash is about C names: a global MAIN of resource RES and an instance MAIN
                // in it would both be RES__MAIN. A global of that name with another prefix does no
                // harm.
                if (g->cname == resC + "__" + pi.name) {
                    m_diag.error(pi.pos, "program instance '" + pi.name + "' has the name of a global variable");
                    continue;
                }
            }
            size_t ti;
            if (pi.task.empty()) {
                // The default task is made when the first program without a task turns up, and
                // later ones of the same resource share it.
                auto d = taskIndex.find("__DEFAULT");
                if (d == taskIndex.end()) {
                    TaskOut to;
                    to.name = "__DEFAULT";
                    to.cname = resC + "__task___DEFAULT";
                    to.interval = 0; // the common tick, set below
                    taskIndex["__DEFAULT"] = outs.size();
                    outs.push_back(to);
                }
                ti = taskIndex["__DEFAULT"];
            } else {
                auto it = taskIndex.find(pi.task);
                if (it == taskIndex.end()) {
                    m_diag.error(pi.pos, "unknown task '" + pi.task + "'");
                    continue;
                }
                ti = it->second;
            }
            std::string instC = resC + "__" + pi.name;
            programs.push_back({res.name, pi.name, resourcePath(cfg, res) + "." + pi.name, instC, pit->second});
            m_globalDefs << pi.type << " " << instC << ";\n";
            // Comes after the globals in config_init__, which matters because the program's
            // _init__ copies the pointers of located globals for its externals.
            os << "    " << pi.type << "_init__(&" << instC << ", " << (pi.retain ? 1 : 0) << ");\n";
            // program parameters bound to globals
            std::vector<std::string> before, after;
            const Scope &ps = m_scopes[pit->second];
            for (auto &p : pi.params) {
                const Var *m = ps.find(p.name);
                if (!m || (m->section != VarSection::Input && m->section != VarSection::Output)) {
                    m_diag.error(p.pos, "'" + p.name + "' is not an input or output of program " + pi.type);
                    continue;
                }
                Val g = genExpr(*p.value);
                if (g.type->kind == Type::Error)
                    continue;
                if (m->section == VarSection::Input) {
                    std::string c = convertTo(g, m->type, p.pos, "program input " + m->name);
                    before.push_back(m->valueIn(instC + ".") + " = " + c + ";");
                } else {
                    // An output is written back, so the bound expression must be something that
                    // can be assigned to; a literal or a computed value is refused.
                    if (!g.lvalue) {
                        m_diag.error(p.pos, "program output '" + m->name + "' needs a variable");
                        continue;
                    }
                    Val src;
                    // The member is wrapped as a value so that assignable can check it against the
                    // type of the variable it is bound to.
                    src.type = m->type;
                    src.code = m->valueIn(instC + ".");
                    assignable(src, g.type, p.pos, "program output " + m->name, true);
                    after.push_back(g.code + " = " + src.code + ";");
                }
            }
            // Either the program or one of its parameter expressions may need the time. The
            // reading is placed at the top of the task function, ahead of the input copies, so
            // both are covered.
            outs[ti].readsTick = outs[ti].readsTick || pouReadsTick(*pit->second);
            for (auto &p : pi.params)
                if (p.value && exprReadsTick(*p.value))
                    outs[ti].readsTick = true;
            // Programs of one task run one after another in the order of their declaration, each
            // framed by its own copies.
            auto &b = outs[ti].body;
            b.insert(b.end(), before.begin(), before.end());
            b.push_back(pi.type + "_body__(&" + instC + ");");
            b.insert(b.end(), after.begin(), after.end());
        }
    }
    // Must follow the _init__ calls above, as each of them clears its whole instance and would
    // wipe out anything set earlier.
    emitInstanceInits(os, cfg, programs);
    for (auto &d : m_directAddrs) {
        m_globalDefs << "static __IEC_" << d.second.type->name << "_p " << d.second.cname << "; /* " << d.first
                     << " */\n";
        emitResolved(os, d.second.cname, d.second.type->cname, resolveCall(d.second.record, d.second.type), d.first);
        if (d.second.init)
            genInit(os, "(*" + d.second.cname + ".value)", d.second.type, d.second.init, d.second.declaredAt, 1);
    }
    // Closes the function begun in emitConfiguration. The result is 1 if any address did not
    // resolve, though all statements have run by then.
    os << "    return __iec_unresolved ? 1 : 0;\n}\n\n";
    long long tick = 0;
    for (auto &t : outs)
        if (t.kind == 0 && t.interval > 0)
            tick = tick ? std::gcd(tick, t.interval) : t.interval;
    if (!tick)
        tick = 20;
    m_tickNs = tick * 1000000LL;
    // Filled in only after the tick is settled, so tasks without an interval do not influence it.
    for (auto &t : outs)
        if (t.kind == 0 && t.interval <= 0)
            t.interval = tick;
    for (auto &t : outs) {
        tasks << "static void " << t.cname << "(void)\n{\n" << (t.readsTick ? "    __iec_tick_read();\n" : "");
        for (auto &l : t.body)
            tasks << "    " << l << "\n";
        tasks << "}\n\n";
        if (t.kind) {
            // The condition function gives 1 only when the condition turns from false to true, so
            // a condition that stays on starts the task once. It keeps the previous value in a
            // static and therefore has to be called in every round to notice the condition going
            // off.
            tasks << "static int " << t.cname << "_cond(void)\n{\n    static IEC_BOOL prev__;\n    IEC_BOOL now__ = ("
                  << t.cond << ") != 0;\n    int start__ = now__ && !prev__;\n    prev__ = now__;\n"
                  << "    return start__;\n}\n\n";
        }
    }
    tasks << "const IEC_TASK_DESC __iec_tasks[" << std::max<size_t>(outs.size(), 1) << "] = {\n";
    // A row holds kind, interval, priority, function, condition function and name, for example {0,
    // 20, 1, RES__task_FAST, 0, "FAST"}. The order has to agree with IEC_TASK_DESC.
    for (auto &t : outs)
        tasks << "    {" << t.kind << ", " << (t.kind ? 0 : t.interval) << ", " << t.priority << ", " << t.cname << ", "
              << (t.kind ? t.cname + "_cond" : "0") << ", \"" << t.name << "\"},\n";
    if (outs.empty())
        tasks << "    {0, 0, 0, 0, 0, 0},\n";
    tasks << "};\nconst unsigned __iec_task_count = " << outs.size() << ";\n\n";
    os << tasks.str();
}

// The k-th element of an array in row order: its IEC index ("1,2") and C subscripts ("[0][1]").
static void elementIndex(const Type &array, long long k, std::string &iecIndex, std::string &cIndex)
{
    std::vector<long long> parts(array.dims.size());
    // Works from the last dimension, which runs fastest, like the digits of a number. For [1..2,
    // 0..2] and k = 4: 4 % 3 = 1 and 4 / 3 = 1, then 1 % 2 = 1, giving C subscripts [1][1] and IEC
    // index 2,1. Both strings are appended to, so they must come in empty.
    for (size_t d = array.dims.size(); d-- > 0;) {
        long long span = array.dims[d].second - array.dims[d].first + 1;
        parts[d] = k % span;
        k /= span;
    }
    for (size_t d = 0; d < parts.size(); ++d) {
        iecIndex += (d ? "," : "") + std::to_string(parts[d] + array.dims[d].first);
        cIndex += "[" + std::to_string(parts[d]) + "]";
    }
}

// Writes the rows of one variable and everything inside it. The columns are number, kind, IEC
// path, C path, type, an empty one, and the retain flag. num is shared by all calls, so the
// numbers run on without gaps. Of depth only the value 0 matters.
void CodeGen::csvVar(std::ostringstream &os, int &num, const std::string &iecPath, const std::string &cPath,
    const TypePtr &type, const std::string &vartype, bool retain, int depth, bool pointerForm)
{
    const char *r = retain ? "1" : "0";
    bool topLevel = depth == 0; // a global: its C path becomes one C object
    std::string valueSel = pointerForm ? ".value->" : ".value.";
    switch (type->kind) {
    case Type::Elem:
        os << num++ << ";" << vartype << ";" << iecPath << ";" << cPath << ";" << type->name << ";;" << r << "\n";
        return;
    case Type::Enum:
        os << num++ << ";" << vartype << ";" << iecPath << ";" << cPath << ";" << type->name << ";;" << r << "\n";
        return;
    case Type::FunctionBlock:
        if (vartype == "EXT")
            return; // its members belong to the global
        // The instance's own row comes first, then its members, which inherit its retain flag.
        os << num++ << ";FB;" << iecPath << ";" << cPath << ";" << type->name << ";;" << r << "\n";
        csvMembers(os, num, iecPath, cPath, *type->pou, retain, depth + 1);
        return;
    case Type::Array:
    case Type::Struct: {
        if (vartype == "EXT")
            return;
        std::string wrapped = "__IEC_" + type->cname + (pointerForm ? "_p" : "_t");
        // A global array or structure is listed under its wrapper type, as the C object of that
        // name is the wrapper; its elements follow with paths through .value.
        if (topLevel)
            os << num++ << ";FB;" << iecPath << ";" << cPath << ";" << wrapped << ";;" << r << "\n";
        else if (type->kind == Type::Array)
            os << num++ << ";ARRAY;" << iecPath << ";" << cPath << ";" << type->name << ";;" << r << "\n";
        else
            os << num++ << ";VAR;" << iecPath << ";" << cPath << ";" << type->name << ";;" << r << "\n";
        // inside a derived value the elements are plain C values
        std::function<void(const std::string &, const std::string &, const TypePtr &)> walk
            = [&](const std::string &ip, const std::string &cp, const TypePtr &t) {
                  // Below the wrapper, only arrays add .table to the C path and fields just a dot.
                  // An instance found inside leads back to csvMembers, whose members have wrappers
                  // of their own again.
                  if (t->kind == Type::Array) {
                      long long n = t->elementCount();
                      for (long long k = 0; k < n; ++k) {
                          std::string ii, ci;
                          elementIndex(*t, k, ii, ci);
                          walk(ip + "[" + ii + "]", cp + ".table" + ci, t->elem);
                      }
                  } else if (t->kind == Type::Struct) {
                      for (auto &f : t->fields)
                          walk(ip + "." + f.name, cp + "." + f.name, f.type);
                  } else if (t->kind == Type::FunctionBlock) {
                      os << num++ << ";FB;" << ip << ";" << cp << ";" << t->name << ";;" << r << "\n";
                      csvMembers(os, num, ip, cp, *t->pou, retain, depth + 2);
                  } else {
                      os << num++ << ";VAR;" << ip << ";" << cp << ";" << t->name << ";;" << r << "\n";
                  }
              };
        if (type->kind == Type::Array) {
            // elements: "A.value.table[0]", or "A.value->table[0]" through a pointer
            long long n = type->elementCount();
            for (long long k = 0; k < n; ++k) {
                std::string ii, ci;
                elementIndex(*type, k, ii, ci);
                walk(iecPath + "[" + ii + "]", cPath + valueSel + "table" + ci, type->elem);
            }
        } else {
            for (auto &f : type->fields)
                walk(iecPath + "." + f.name, cPath + valueSel + f.name, f.type);
        }
        return;
    }
    default:
        return;
    }
}

// Lists the members of an instance or program with both paths extended by the member's name.
// Temporaries are left out, since they do not exist between calls.
void CodeGen::csvMembers(std::ostringstream &os, int &num, const std::string &iecPath, const std::string &cPath,
    const Pou &pou, bool retain, int depth)
{
    const Scope &sc = m_scopes[&pou];
    for (auto &v : sc.vars) {
        if (v.storage != Var::Member)
            continue;
        // The section decides before the address does: a located output is listed as OUT, and MEM
        // remains for located members of the other sections.
        std::string vt = "VAR";
        if (v.section == VarSection::Input)
            vt = "IN";
        else if (v.section == VarSection::Output || v.section == VarSection::InOut)
            vt = "OUT";
        else if (v.section == VarSection::External)
            vt = "EXT";
        else if (!v.location.empty())
            vt = "MEM";
        // The same precedence as the flags written by emitInit: NON_RETAIN wins, then the member's
        // or the owner's retain. The list and the running program must agree on it.
        bool r = (retain || v.retain) && !v.nonRetain;
        csvVar(os, num, iecPath + "." + v.name, cPath + "." + v.name, v.type, vt, r, depth, v.pointerForm);
    }
}

// Builds the list in three sections: programs, variables and tick time. Programs are numbered
// apart from variables. It reads m_tickNs, so emitConfiguration must have run before.
void CodeGen::emitVariablesCsv(Output &out)
{
    std::ostringstream os;
    os << "// Programs\n";
    int pnum = 0;
    std::ostringstream vars;
    int num = 0;
    if (!m_unit.configs.empty()) {
        const Configuration &cfg = m_unit.configs[0];
        for (auto &res : cfg.resources)
            for (auto &pi : res.programs)
                if (m_pous.count(pi.type))
                    os << pnum++ << ";" << resourcePath(cfg, res) << "." << pi.name << ";" << pi.type << ";\n";
        for (auto &g : m_globals.vars) {
            // Turns the C name back into a dotted path. With configuration CFG, CFG__X becomes
            // CFG.X, and RES__X becomes CFG.RES.X. The result serves as both the IEC path and the
            // C path.
            std::string path = g.cname;
            size_t cut = path.find("__");
            std::string scopePath = g.cname.compare(0, cfg.name.size() + 2, cfg.name + "__") == 0
                ? cfg.name + "." + path.substr(cut + 2)
                : cfg.name + "." + path.substr(0, cut) + "." + path.substr(cut + 2);
            csvVar(vars, num, scopePath, scopePath, g.type, g.location.empty() ? "VAR" : "MEM", g.retain, 0,
                g.pointerForm);
        }
        for (auto &res : cfg.resources)
            for (auto &pi : res.programs) {
                auto pit = m_pous.find(pi.type);
                if (pit == m_pous.end() || pit->second->kind != PouKind::Program)
                    continue;
                std::string path = resourcePath(cfg, res) + "." + pi.name;
                csvMembers(vars, num, path, path, *pit->second, pi.retain, 1);
            }
    }
    os << "\n// Variables\n" << vars.str() << "\n// Ticktime\n" << m_tickNs << "\n";
    out.variables = os.str();
}

// Runs the whole generation. The order matters: globals before POUs, bodies before the
// configuration, markers and the variable list last. The result is true only if no error was
// reported; an early false leaves out untouched, a late one comes with out filled in.
bool CodeGen::generate(Output &out)
{
    // IEC names are case-insensitive; configuration names go upper case into C and the variable list
    // a POU of the program replaces a library POU of the same name
    {
        std::set<std::string> own;
        for (auto &p : m_unit.pous)
            if (!p->library)
                own.insert(p->name);
        std::vector<std::unique_ptr<Pou>> kept;
        for (auto &p : m_unit.pous) {
            if (p->library && own.count(p->name)) {
                // Entries kept so far have been moved out of the vector and are null, hence the
                // test of q before it is used.
                for (auto &q : m_unit.pous)
                    if (q && !q->library && q->name == p->name)
                        m_diag.warning(q->pos, "'" + p->name + "' replaces the library POU of that name");
                continue;
            }
            kept.push_back(std::move(p));
        }
        m_unit.pous = std::move(kept);
    }
    declareTypes();
    if (m_unit.configs.size() > 1)
        m_diag.error(m_unit.configs[1].pos, "only one configuration is supported");
    m_hasConfig = !m_unit.configs.empty();
    if (!m_hasConfig)
        m_diag.warning(SrcPos {0, 1, 1}, "no CONFIGURATION: the program has no tasks and will not run");
    if (m_hasConfig) {
        const Configuration &cfg = m_unit.configs[0];
        m_scope = &m_globals;
        // All globals share one table whatever their resource, so a name may be used only once in
        // the whole configuration. The prefix affects only the C name.
        auto addGlobals = [&](const std::vector<VarBlock> &blocks, const std::string &prefix) {
            for (auto &b : blocks) {
                if (b.section != VarSection::Global) {
                    m_diag.error(b.pos, "only VAR_GLOBAL is allowed here");
                    continue;
                }
                for (auto &d : b.vars) {
                    if (d.name.empty()) {
                        declareDirectAddress(d);
                        continue;
                    }
                    Var v = declaredVar(b, d); // only VAR_GLOBAL blocks reach here
                    if (d.edge)
                        m_diag.error(d.pos,
                            std::string(d.edge == 'R' ? "R_EDGE" : "F_EDGE")
                                + " is only allowed on inputs of a function block or program");
                    if (isIncompleteLocation(v.location)) {
                        m_diag.error(d.pos,
                            "an incomplete located variable (AT " + v.location
                                + ") is only allowed in VAR of a program or function block");
                        // Cleared after the message so that the variable goes on as an ordinary
                        // one. This has to happen before pointerForm is derived from the location
                        // just below.
                        v.location.clear();
                    }
                    v.storage = Var::Global;
                    v.pointerForm = !v.location.empty();
                    v.cname = prefix + "__" + d.name;
                    if (m_globals.index.count(v.name)) {
                        m_diag.error(d.pos, "duplicate declaration of global '" + d.name + "'");
                        continue;
                    }
                    // The index is the size before the append, that is, the place the variable
                    // gets in the next line.
                    m_globals.index[v.name] = m_globals.vars.size();
                    m_globals.vars.push_back(std::move(v));
                }
            }
        };
        addGlobals(cfg.globals, cfg.name);
        for (auto &res : cfg.resources)
            addGlobals(res.globals, res.name);
        m_scope = nullptr;
    }
    // POUs after the globals: global constants may size their arrays
    if (!collectPous())
        return false;
    refuseRecursion();
    // Goes through all globals before giving up, so that each one that is too large gets its own
    // message.
    bool fits = true;
    for (auto &g : m_globals.vars)
        if (byteSize(g.type) > kMemoryLimit) {
            m_diag.error(g.pos,
                "'" + g.name + "' is larger than the controller's memory (" + std::to_string(kMemoryLimit) + " bytes)");
            fits = false;
        }
    if (!fits)
        return false;
    collectUsedPous();
    std::ostringstream header;
    header << "/* POU and data types of the compiled program (written by iec2c) */\n"
           << "#ifndef __IEC_POUS_H\n#define __IEC_POUS_H\n\n#include \"iec_types.h\"\n\n";
    // C needs a complete type before it can be a member. Types without instances therefore come
    // first, then for each used POU the types of its variables and its structure, and only
    // afterwards types that contain such structures. The loops may offer the same type more than
    // once.
    for (auto &t : m_typeOrder)
        if (!types::holdsFunctionBlock(t))
            emitTypeDecl(t, header);
    // types used only inside POUs (anonymous arrays) appear in m_typeOrder as they were made
    for (auto *p : m_pouOrder) {
        if (!m_used.count(p))
            continue;
        for (auto &v : m_scopes[p].vars)
            emitTypeDecl(v.type, header);
        emitPouStruct(*p, header);
    }
    for (auto &t : m_typeOrder)
        if (typeWritten(t))
            emitTypeDecl(t, header);
    for (auto &g : m_globals.vars)
        emitTypeDecl(g.type, header);

    for (auto &g : m_globals.vars) {
        // An instance is a plain object of its structure; other globals get the wrapper that holds
        // value and flags.
        if (g.type->kind == Type::FunctionBlock)
            m_globalDefs << g.type->cname << " " << g.cname << ";\n";
        else
            m_globalDefs << storageCType(g) << " " << g.cname << ";\n";
    }
    // what no program uses: the user's POUs are still checked, the libraries' left alone
    for (auto &p : m_unit.pous) {
        if (!registered(*p) || p->kind != PouKind::Function)
            continue;
        if (m_used.count(p.get()))
            emitFunction(*p);
        else if (!p->library)
            checkOnly([&] { emitFunction(*p); });
    }
    for (auto *p : m_pouOrder) {
        if (m_used.count(p))
            emitFbOrProgram(*p);
        else if (!p->library)
            checkOnly([&] { emitFbOrProgram(*p); });
    }
    // Follows the bodies because it writes out m_spareInstances and m_directAddrs as they stand at
    // this moment; an entry added later would be missing from config_init__.
    emitConfiguration();
    // types made while compiling bodies
    std::ostringstream late;
    for (auto &t : m_typeOrder)
        if (typeWritten(t))
            emitTypeDecl(t, late);
    header << late.str();
    header << "\n#endif\n";

    std::ostringstream src;
    // POUS.h first: the C library's macros must not reach the POU's member names
    src << "/* Written by iec2c. */\n#include \"iec_types.h\"\n#include \"POUS.h\"\n#include "
           "\"iec_std_lib.h\"\n#include \"iec_runtime.h\"\n\n";
    // names of the C library that a program may use for its own variables
    for (const char *m : {"EOF", "NULL", "BUFSIZ", "FILENAME_MAX", "FOPEN_MAX", "TMP_MAX", "SEEK_SET", "SEEK_CUR",
             "SEEK_END", "EXIT_SUCCESS", "EXIT_FAILURE", "RAND_MAX", "MB_CUR_MAX", "INFINITY", "NAN", "HUGE_VAL",
             "HUGE_VALF", "EDOM", "ERANGE", "EILSEQ", "L_tmpnam", "stdin", "stdout", "stderr"})
        src << "#undef " << m << "\n";
    src << "\nstatic int __iec_unresolved;\n\n";
    // The three plain members give the union an alignment that suits numbers and pointers, while
    // the byte arrays set its size.
    if (!m_spareTypes.empty()) {
        // where an index out of range reads and writes: as large as the largest such element
        src << "static union {\n    long long l;\n    double d;\n    void *p;\n";
        int k = 0;
        for (auto &t : m_spareTypes)
            src << "    unsigned char e" << k++ << "[sizeof(" << t << ")];\n";
        src << "} __iec_spare__;\n\n";
    }
    for (auto &i : m_spareInstances)
        src << "static " << i.first << " __iec_spare_" << i.first << "__;\n";
    // Definitions come before the functions that use them: first globals and instances, then
    // prototypes, so that POUs can call each other in any order, then bodies, and the
    // configuration code last, as it calls them all.
    src << "/* configuration and resource globals, program instances */\n" << m_globalDefs.str() << "\n";
    src << m_protos.str() << "\n" << m_bodies.str();
    // config_bind__ takes the services of the host. With a null lookup all four service pointers
    // are 0, while resolve is stored as given.
    src << "void config_bind__(IEC_LOOKUP_SERVICE lookup, IEC_RESOLVE_ADDRESS resolve)\n{\n"
        << "    __iec_gettick_fn = lookup ? (IEC_GETTICK_FN)lookup(\"GetTick\") : 0;\n"
        << "    __iec_div0_fn = lookup ? (IEC_DIV0_FN)lookup(\"div0\") : 0;\n"
        << "    __iec_getrtc_fn = lookup ? (IEC_GETRTC_FN)lookup(\"GetRTC\") : 0;\n"
        << "    __iec_rand_fn = lookup ? (IEC_RAND_FN)lookup(\"rand\") : 0;\n"
        << "    __iec_resolve_fn = resolve;\n}\n\n";
    src << m_configCode.str();
    out.header = header.str();
    // The markers are replaced in the complete text, after every POU and the configuration had
    // their chance to use EN or ENO.
    out.source = resolveEnableMarkers(src.str());
    emitVariablesCsv(out);
    return m_diag.errorCount() == 0;
}

} // namespace iec2c
