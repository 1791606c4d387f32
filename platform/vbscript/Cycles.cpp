// Freeing the script class instances that only keep each other alive.
//
// Instances are counted references, so two instances that hold each other (a parent
// and its child, a ring) never reach a count of zero. When their engine is reset or
// destroyed, the instances it made are looked at as a graph: every owning reference
// to an instance or an array that comes from outside that graph (a global that is
// still set, a host object, a running procedure) makes it a root, and what cannot be
// reached from a root is garbage. Its Class_Terminate code runs while it is whole,
// then its fields are emptied, which frees it.

#include "platform/vb/Error.h"
#include "platform/vb/HashTable.h"
#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Logging.h"

#include <new>
#include <typeinfo>
#include <utility>

namespace vbs {

namespace {

struct Node
{
    ClassInstance* inst = nullptr;    // an instance of the module, or
    const vb::Array* array = nullptr; // an array held by one
    long uses = 0;                    // owning references anywhere
    long inner = 0;                   // of them, references from inside the graph
    std::vector<int> edges;
    bool reached = false;
};

class Graph
{
public:
    explicit Graph(Module& module)
    {
        for (ClassInstance* i = module.live; i; i = i->nextLive) {
            const long uses = i->weak_from_this().use_count();
            if (uses > 0) // not one that is being destroyed right now
                add(Node{i, nullptr, uses, 0, {}, false}, i);
        }
        // Nodes are appended while scanning, so no recursion into nested arrays.
        for (std::size_t n = 0; n < m_nodes.size(); ++n) {
            const std::vector<Variant>& values =
                m_nodes[n].inst ? m_nodes[n].inst->fields : m_nodes[n].array->data;
            for (const Variant& v : values)
                link(int(n), v);
        }
    }

    // The instances no root reaches.
    std::vector<std::shared_ptr<ClassInstance>> unreachable()
    {
        std::vector<int> stack;
        for (std::size_t n = 0; n < m_nodes.size(); ++n)
            if (m_nodes[n].uses > m_nodes[n].inner) {
                m_nodes[n].reached = true;
                stack.push_back(int(n));
            }
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            for (const int e : m_nodes[std::size_t(n)].edges)
                if (!m_nodes[std::size_t(e)].reached) {
                    m_nodes[std::size_t(e)].reached = true;
                    stack.push_back(e);
                }
        }
        std::vector<std::shared_ptr<ClassInstance>> garbage;
        for (const Node& node : m_nodes)
            if (node.inst && !node.reached)
                if (std::shared_ptr<ClassInstance> sp = node.inst->weak_from_this().lock())
                    garbage.push_back(std::move(sp));
        return garbage;
    }

private:
    int add(Node node, const void* key)
    {
        const int n = int(m_nodes.size());
        m_nodes.push_back(std::move(node));
        m_index.insert(key, n);
        return n;
    }

    void link(int from, const Variant& v)
    {
        int to = -1;
        if (v.isObject()) {
            const vb::ObjectRef& ref = v.object();
            vb::Object* o = ref.isOwning() ? ref.get() : nullptr;
            if (!o || typeid(*o) != typeid(ClassInstance))
                return;
            // instances of other modules are not in the index: left alone
            to = m_index.value(static_cast<const ClassInstance*>(o), -1);
        } else if (v.isArray() && v.array()) {
            const vb::Array* a = v.array().get();
            to = m_index.value(a, -1);
            if (to < 0)
                to = add(Node{nullptr, a, long(v.array().use_count()), 0, {}, false}, a);
        }
        if (to < 0)
            return;
        ++m_nodes[std::size_t(to)].inner;
        m_nodes[std::size_t(from)].edges.push_back(to);
    }

    std::vector<Node> m_nodes;
    vb::HashMap<const void*, int> m_index;
};

} // namespace

void Module::collectCycles(bool terminate)
{
    // Class_Terminate code may build new cycles; a few rounds are enough for any
    // script that is not written to defeat this, and the rest is freed with the module.
    for (int round = 0; round < 8 && live; ++round) {
        std::vector<std::shared_ptr<ClassInstance>> garbage;
        try {
            garbage = Graph(*this).unreachable();
        } catch (const std::bad_alloc&) {
            // No room for the graph: the cycles stay until a later reset or the end of
            // the engine finds room. Nothing else depends on them being freed now.
            engine->limits().memory().releaseReserve();
            qCWarning(lcVbscript) << "instances that hold each other left for later: no memory";
            return;
        }
        if (garbage.empty())
            return;
        if (terminate) {
            const std::shared_ptr<Module> self = shared_from_this();
            for (const std::shared_ptr<ClassInstance>& inst : garbage) {
                if (inst->terminated || !inst->def->terminate)
                    continue;
                inst->terminated = true;
                try {
                    Context ctx(self);
                    callProcedure(ctx, *inst->def->terminate, inst.get(), {});
                } catch (const vb::Error& e) {
                    // Errors in Class_Terminate are not reported, as in the language: the
                    // instance is freed whatever its handler did. A stopped run is noted
                    // for the reset to raise.
                    noteTerminateFailure(e);
                    qCDebug(lcVbscript)
                        << "Class_Terminate of" << inst->def->name << "failed:" << e.what();
                } catch (...) {
                    qCDebug(lcVbscript) << "Class_Terminate of" << inst->def->name
                                        << "failed:" << vb::currentExceptionText();
                }
            }
        }
        for (const std::shared_ptr<ClassInstance>& inst : garbage) {
            inst->terminated = true;
            try {
                std::vector<Variant> old(inst->fields.size());
                old.swap(inst->fields);
            } catch (const std::bad_alloc&) {
                // Without room for the empty fields, each is emptied in its place.
                for (Variant& field : inst->fields)
                    [[maybe_unused]] const Variant gone = std::exchange(field, Variant());
            }
        }
    }
}

} // namespace vbs
