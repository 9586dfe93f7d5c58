// Checks a parsed unit and writes its C form: "POUS.h", "Res0.c" and
// "VARIABLES.csv".
#pragma once

#include "Ast.h"
#include "Diagnostics.h"
#include "StdFunctions.h"
#include "Types.h"

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace iec2c {

struct Var
{
    std::string name;
    TypePtr type;
    VarSection section = VarSection::Var;
    bool constant = false;
    bool retain = false;
    bool nonRetain = false;
    std::string location;
    char edge = 0; // R_EDGE or F_EDGE input: the body reads the edge of the value passed
    InitPtr init;
    SrcPos pos;
    enum Storage { Member, Local, Param, PtrParam, Global } storage = Member;
    bool pointerForm = false; // __IEC_<T>_p (or a pointer to an FB / derived value)
    std::string cname; // globals: CONFIG0__G; locals: the C name
    // an input or output of a program or block that is neither located nor
    // bound elsewhere: its pointer always leads to its own fvalue
    bool ownsValue() const
    {
        return pointerForm && storage == Member && location.empty()
            && (section == VarSection::Input || section == VarSection::Output);
    }
    // the C lvalue of the member's value in the instance "owner" ("data__->", "x.")
    std::string valueIn(const std::string &owner) const
    {
        if (ownsValue())
            return owner + name + ".fvalue";
        return pointerForm ? "(*" + owner + name + ".value)" : owner + name + ".value";
    }
};

struct Scope
{
    const Pou *pou = nullptr; // null at configuration level
    std::vector<Var> vars;
    std::map<std::string, size_t> index;
    const Var *find(const std::string &name) const
    {
        auto it = index.find(name);
        return it == index.end() ? nullptr : &vars[it->second];
    }
};

struct Val
{
    std::string code;
    TypePtr type;
    bool lvalue = false;
    bool addressable = true; // false for bit access
    const Var *var = nullptr; // the variable the lvalue names (first step of a path)
    bool viaInstance = false; // path went through another instance's member
    const Var *member = nullptr; // last member reached through an instance
    bool literal() const { return types::isLiteral(type); }
    long double lit = 0; // literal value when literal()
    bool litNeg = false;
    bool typedLiteral = false; // a literal given the type of its place: lit and litNeg still hold its value
    std::string bitBase; // bit access x.3: the C lvalue of x
    TypePtr bitBaseType;
    int bit = -1;
    // STRING values: a literal's C characters and length ("\"ab\", 2"); or a
    // string function's result, written into strTemp by the call
    // strHead + "&" + strTemp + strTail, which can write elsewhere instead
    std::string strLit;
    std::string strHead, strTail, strTemp;
};

inline Val errorVal()
{
    Val v;
    v.code = "0";
    v.type = types::error();
    return v;
}

struct Output
{
    std::string header; // POUS.h
    std::string source; // Res0.c
    std::string variables; // VARIABLES.csv
};

// the program memory of the largest controller: no variable or POU may be larger
constexpr unsigned long long kMemoryLimit = 256 * 1024;

bool isStdFunctionImplemented(const StdFunction &f);
// "%IX0.0", "%QW1", "%MD2.5" -> the runtime's 32-bit address record and the size letter
bool parseLocation(const std::string &loc, unsigned &record, char &sizeLetter);
// "CONFIG.RES", or "CONFIG" for the single-resource form
std::string resourcePath(const Configuration &cfg, const Resource &res);
// "%I*", "%Q*", "%M*": a place that VAR_CONFIG gives each instance
bool isIncompleteLocation(const std::string &loc);
// may a value of this type lie at an address of this size letter?
bool locatable(const TypePtr &t, char sizeLetter);
// the C expression that finds an address record in the IO image (0 when it does not fit)
std::string resolveCall(unsigned record, const TypePtr &type);
// points a located variable (pointer form) at its place
void emitResolved(std::ostringstream &os, const std::string &var, const std::string &ctype, const std::string &resolve,
    const std::string &address);

class CodeGen
{
public:
    CodeGen(Unit &unit, Diagnostics &diag);
    ~CodeGen();
    CodeGen(const CodeGen &) = delete;
    CodeGen &operator=(const CodeGen &) = delete;
    bool generate(Output &out);

private:
    // types
    void declareTypes();
    void numberEnumValues(const TypeDecl &td, Type &t);
    TypePtr resolveType(const TypeExprPtr &texpr, bool allowFb = true);
    TypePtr arrayType(std::vector<std::pair<long long, long long>> dims, TypePtr elem);
    bool constInt(const Expr *e, long long &value);
    const Expr *declaredConstant(const std::string &name) const; // its initial value, from the declarations
    std::set<std::string> m_evaluating; // constants whose value constInt is computing
    unsigned long long byteSize(const TypePtr &t);
    unsigned long long scopeSize(const Scope &scope);
    unsigned long long sizeOf(const TypePtr &t, bool &final);
    unsigned long long scopeSize(const Scope &scope, bool &final);
    std::unordered_map<const Type *, unsigned long long> m_sizes; // the sizes that can no longer change
    bool m_typesDeclared = false; // every structure has its fields
    std::set<const Type *> m_structsDone; // structures that have theirs
    bool m_scopesBuilt = false; // every block has its members
    // the sizes one walk has met, final or not; the outermost call owns it
    struct WalkEntry
    {
        unsigned long long size = 1;
        bool final = false;
        bool active = true; // on the walk's path
    };
    std::unordered_map<const Type *, WalkEntry> *m_walk = nullptr;
    struct SizeWalk
    {
        CodeGen &gen;
        std::unordered_map<const Type *, WalkEntry> entries;
        bool outer;
        explicit SizeWalk(CodeGen &g) : gen(g), outer(!g.m_walk)
        {
            if (outer)
                gen.m_walk = &entries;
        }
        ~SizeWalk()
        {
            if (outer)
                gen.m_walk = nullptr;
        }
    };
    int m_sizeDepth = 0; // levels of byteSize on the stack
    std::set<const Type *> m_allZeroDefault; // structures whose every member starts at zero
    void emitTypeDecl(const TypePtr &t, std::ostringstream &os);
    void emitWrapperForms(const std::string &cname, std::ostringstream &os);

    // POUs
    bool collectPous(); // false: declarations nest too deep or hold too much to be walked
    bool nestingWithinLimits();
    void refuseRecursion();
    // the POU was taken (not refused as a duplicate or for its name)
    bool registered(const Pou &p) const
    {
        auto it = m_pous.find(p.name);
        return it != m_pous.end() && it->second == &p;
    }
    static bool declaresOwnEnable(const Pou &pou);
    // the POUs the configuration's programs reach (without one: the program's own)
    void collectUsedPous();
    std::set<const Pou *> m_used;
    // a derived type whose function blocks are all written (or that holds none)
    bool typeWritten(const TypePtr &t) const;
    // compiles for the messages alone: the C it writes is dropped
    void checkOnly(const std::function<void()> &emit);
    void buildScope(const Pou &pou, Scope &scope);
    Var declaredVar(const VarBlock &block, const VarDecl &decl);
    void declareDirectAddress(const VarDecl &decl);
    void emitPouStruct(const Pou &pou, std::ostringstream &os);
    void emitFunction(const Pou &pou);
    void emitFbOrProgram(const Pou &pou);
    void emitInit(const Pou &pou);
    static const char *const kNoInline;
    // consecutive texts joined into parts of a bounded number of lines
    static std::vector<std::string> inParts(const std::vector<std::string> &texts);
    std::string initValueCode(const TypePtr &type, const InitPtr &init, const SrcPos &pos);
    void genInit(std::ostringstream &os, const std::string &lv, const TypePtr &type, const InitPtr &init,
        const SrcPos &pos, int indent);
    void genFbMemberInits(std::ostringstream &os, const std::string &lv, const TypePtr &type, const InitPtr &init,
        const SrcPos &pos, int indent);
    bool hasNonZeroDefault(const TypePtr &type);
    std::string storageCType(const Var &v) const;

    // configuration
    void emitConfiguration();
    void initGlobal(std::ostringstream &os, const Var &g);
    void spareInits(std::ostringstream &os) const;
    void emitProgramsAndTasks(const Configuration &cfg);
    // a program instance of the configuration
    struct ProgramRef
    {
        std::string resource; // empty in the single-resource form
        std::string name;
        std::string iecPath; // CONFIG0.RES0.INSTANCE0
        std::string cname; // RES0__INSTANCE0
        const Pou *pou = nullptr;
    };
    void emitInstanceInits(std::ostringstream &os, const Configuration &cfg, const std::vector<ProgramRef> &programs);
    void emitVariablesCsv(Output &out);
    void csvVar(std::ostringstream &os, int &num, const std::string &iecPath, const std::string &cPath,
        const TypePtr &type, const std::string &vartype, bool retain, int depth, bool pointerForm);
    void csvMembers(std::ostringstream &os, int &num, const std::string &iecPath, const std::string &cPath,
        const Pou &pou, bool retain, int depth);
    const Var *findGlobal(const std::string &name) const;

    // statements
    void genStmts(const StmtList &list, int indent);
    void genStmt(const Stmt &s, int indent);
    void genStmtBody(const Stmt &s, int indent);
    void genAssign(const Stmt &s, int indent);
    void genFbCall(const Expr &call, const Val &inst, int indent);
    std::string ind(int n) const { return std::string(size_t(n) * 4, ' '); }
    // FOR loops with constant bounds whose body never writes their control
    // variable: the body reads it from a C counter, and an index of it needs
    // no clamping
    struct LoopBound
    {
        const Var *var;
        long long lo, hi;
        TypePtr type;
        std::string counter; // the C counter the body reads the variable from, if any
    };
    std::vector<LoopBound> m_loopBounds;
    bool writesVar(const StmtList &body, const std::string &name) const;
    bool stmtWritesVar(const Stmt &st, const std::string &name) const;
    bool exprWritesVar(const Expr &e, const std::string &name) const;
    bool callTakesByValue(const Expr &call) const;
    bool leavesEarly(const StmtList &body) const;
    // v, v + c, v - c or c + v, |c| at most 2^40: the name v and what is added to it
    bool nameAndOffset(const Expr &index, const Expr *&name, long long &offset);
    // the values an index expression (v, v + c, v - c, c + v) takes inside such loops
    bool loopIndexRange(const Expr &index, long long &lo, long long &hi);
    // the values each index of the body being compiled can take (IndexRanges)
    std::unordered_map<const Expr *, std::pair<long long, long long>> m_indexRanges;
    std::set<std::string> m_spareTypes; // the C types of elements read through a checked index
    std::map<std::string, const Pou *> m_spareInstances; // block types called through one, by C name
    void proveIndexes(const StmtList &body);
    std::string offsetIndex(const Expr &index, long long first);

    // expressions
    Val genExpr(const Expr &e, const TypePtr &expected = nullptr);
    Val genName(const Expr &e);
    Val genMember(const Expr &e);
    Val genIndex(const Expr &e);
    Val genLiteral(const Expr &e, const TypePtr &expected);
    Val genTimeLiteral(const Expr &e);
    Val genUnary(const Expr &e, const TypePtr &expected);
    Val genBinary(const Expr &e, const TypePtr &expected);
    Val genCall(const Expr &e, const TypePtr &expected);
    Val genUserFunctionCall(const Expr &e, const Pou &fn);
    Val genStdCall(const Expr &e, const std::vector<const StdFunction *> &cands, const TypePtr &expected);
    Val genBuiltin(const Expr &e, bool &handled);
    static std::string timeOperation(const std::string &name, const TypePtr &a, const TypePtr &b);
    std::string stdImpl(const StdFunction &f, const std::string &name, std::vector<Val> &args, const TypePtr &result,
        const SrcPos &pos, bool &ok);
    std::string conversion(const Val &v, const TypePtr &to, const std::string &fn, const SrcPos &pos, bool &ok);
    std::string convertTo(const Val &v, const TypePtr &to, const SrcPos &pos, const std::string &what);
    bool assignable(const Val &v, const TypePtr &to, const SrcPos &pos, const std::string &what, bool report);
    std::string litCode(const Val &v, const TypePtr &to);
    TypePtr unify(Val &a, Val &b, const SrcPos &pos, const char *op);
    std::string tmp();
    std::string stringLiteral(const std::string &bytes);
    std::string cStringArgs(const std::string &bytes); // "\"ab\", 2"
    // strings: temporaries of the statement being compiled, declared around it
    std::vector<std::vector<std::string>> m_strTemps;
    std::string strTemp(); // a temporary's name, or empty outside statements
    std::string strView(const Val &v); // the IEC_STRVIEW of a STRING value
    // a string function's result: head + destination + tail, written into a temporary
    std::string strCall(const std::string &head, const std::string &tail);
    Val m_lastStr; // what strCall made last
    void adoptStrCall(Val &v); // gives v the form strCall made when v's code is its
    // "target := value" for a STRING target: only the used length is copied, a
    // string function writes straight into the target
    std::string storeString(const std::string &target, const Val &value);
    // a STRING[n] keeps n characters of what is stored in it: the statement
    // that cuts the target after a store (empty when the value always fits),
    // and the value cut (for stores that copy a value whole)
    std::string capString(const std::string &target, const TypePtr &to, const Val &value) const;
    std::string cutString(const std::string &code, const TypePtr &to, const Val &value) const;
    // an in-out STRING parameter writes the variable itself: it must not take more than the variable holds
    void checkInOutLength(const Val &arg, const TypePtr &param, const SrcPos &pos, const std::string &what);
    bool checkWritable(const Val &target, const SrcPos &pos);

    Unit &m_unit;
    Diagnostics &m_diag;
    const StdFunctions &m_std;
    std::map<std::string, TypePtr> m_types; // derived and FB types by name
    std::map<std::string, const Pou *> m_pous;
    std::vector<TypePtr> m_typeOrder; // derived types in declaration order (with anonymous arrays)
    std::map<std::string, TypePtr> m_anonArrays; // by signature
    std::map<int, TypePtr> m_boundedStrings; // STRING[n] by n
    std::map<std::string, std::vector<std::pair<TypePtr, int>>> m_enumValues; // value -> (enum, index)
    std::map<const Pou *, Scope> m_scopes;
    std::vector<const Pou *> m_pouOrder; // dependency order for structs

    Scope m_globals; // configuration and resource globals
    const Scope *m_scope = nullptr;
    const Pou *m_pou = nullptr;
    std::ostringstream *m_os = nullptr;
    int m_tmp = 0;
    long long m_tickNs = 20000000;
    int m_loopDepth = 0;
    bool m_hasConfig = false;
    std::string m_configName, m_resourceName;

    std::ostringstream m_protos, m_bodies, m_globalDefs, m_configCode;
    struct DirectAddress
    {
        std::string cname;
        TypePtr type;
        unsigned record;
        InitPtr init;
        SrcPos declaredAt; // line 0: used in a body without a declaration
    };
    std::map<std::string, DirectAddress> m_directAddrs; // by the address as written first
    std::map<unsigned, std::string> m_directByRecord; // the same place written otherwise (%I0.1, %IX0.1)
    bool m_inBody = false; // compiling statements: edge inputs read their edge
    // blocks whose EN or ENO some call wires, some code names or an initial
    // value sets: only they test EN and set ENO when they run; the others
    // always run and their ENO stays TRUE. Their bodies carry markers that
    // the finished text resolves.
    std::set<const Pou *> m_enableWired;
    std::map<std::string, std::string> m_enableCode; // marker -> code when wired
    std::string enableMarker(const std::string &what, const Pou &pou, const std::string &code);
    std::string resolveEnableMarkers(const std::string &text) const;
    std::map<std::string, const Pou *> m_enableMarkerPou;
    // the tick read once a cycle: __GET_TICK reads the value of the task's start;
    // loops that may wait for time read it afresh on each turn
    bool mayReadTick(const StmtList &body) const;
    bool exprMayReadTick(const Expr &e) const;
    bool pouReadsTick(const Pou &pou);
    bool exprReadsTick(const Expr &e);
    void findTickReaders();
    void tickUses(const StmtList &body, bool &direct, std::set<const Pou *> &uses) const;
    void exprTickUses(const Expr &e, bool &direct, std::set<const Pou *> &uses) const;
    std::set<const Pou *> m_tickReaders;
    bool m_tickReadersKnown = false;
};

} // namespace iec2c
