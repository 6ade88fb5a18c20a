// A plugin for qemu-arm (built for the host, loaded with -plugin) that
// counts the guest instructions executed between executions of the marker
// function frame_cost_mark: the first execution opens a window, the next one
// closes it and writes the window's count as a line, and so on.
//
//   qemu-arm -plugin <this .so>,out=<file> <program> ...
//
// Each line is "<instructions> <draw>": draw is the part from the last
// execution of frame_cost_clock_mark before the window's first call of
// flush_uppermem_cache to that call (the frame's draw, bench/frame_cost.cpp),
// or "-" if the window has none.
//
// Every translated block adds its instruction count to a counter when it
// starts executing (the markers' own blocks add nothing), so a count is
// exact for code that runs its blocks to the end, as the program's own code
// and the libraries do. The counter is one for the whole process: a second
// guest thread would add its instructions too, so the plugin writes
// "threads <n>" at the end and the caller refuses a count with more than one.
//
// qemu's plugin header is not packaged; the few declarations used are those
// of its stable C interface (version 1, as qemu 7.2 has it).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
struct qemu_info_t;

enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_CB_RW_REGS };
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };

typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void* userdata);
typedef void (*qemu_plugin_vcpu_simple_cb_t)(qemu_plugin_id_t id, unsigned int vcpu_index);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void* userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb* tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void* userdata);
void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb* tb, enum qemu_plugin_op op,
                                              void* ptr, uint64_t imm);
void qemu_plugin_register_vcpu_init_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_simple_cb_t cb);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
struct qemu_plugin_insn* qemu_plugin_tb_get_insn(const struct qemu_plugin_tb* tb, size_t idx);
const char* qemu_plugin_insn_symbol(const struct qemu_plugin_insn* insn);

__attribute__((visibility("default"))) extern const int qemu_plugin_version;
__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id,
                                                               const qemu_info_t* info, int argc,
                                                               char** argv);
}

const int qemu_plugin_version = 1;

namespace {

uint64_t executed = 0;  // instructions of every block started so far
uint64_t opened_at = 0;
bool inside = false;
uint64_t clock_read_at = 0;
bool clock_read = false;
bool flushed = false;
uint64_t draw = 0;
unsigned threads = 0;
std::FILE* out = nullptr;

void on_mark(unsigned int, void*)
{
    if (inside) {
        const unsigned long long n = executed - opened_at;
        if (flushed) {
            std::fprintf(out, "%llu %llu\n", n, static_cast<unsigned long long>(draw));
        } else {
            std::fprintf(out, "%llu -\n", n);
        }
        std::fflush(out);
    } else {
        opened_at = executed;
        clock_read = false;
        flushed = false;
    }
    inside = !inside;
}

void on_clock_mark(unsigned int, void*)
{
    if (!flushed) {
        clock_read_at = executed;
        clock_read = true;
    }
}

// At the start of every block of flush_uppermem_cache; counts the block
// itself after taking the reading.
void on_flush_block(unsigned int, void* instructions)
{
    if (inside && clock_read && !flushed) {
        draw = executed - clock_read_at;
        flushed = true;
    }
    executed += reinterpret_cast<uintptr_t>(instructions);
}

void on_translate(qemu_plugin_id_t, struct qemu_plugin_tb* tb)
{
    const size_t n = qemu_plugin_tb_n_insns(tb);
    if (n == 0) {
        return;
    }
    const char* symbol = qemu_plugin_insn_symbol(qemu_plugin_tb_get_insn(tb, 0));
    const std::string name = symbol ? symbol : "";
    if (name == "frame_cost_mark") {
        qemu_plugin_register_vcpu_tb_exec_cb(tb, on_mark, QEMU_PLUGIN_CB_NO_REGS, nullptr);
    } else if (name == "frame_cost_clock_mark") {
        qemu_plugin_register_vcpu_tb_exec_cb(tb, on_clock_mark, QEMU_PLUGIN_CB_NO_REGS, nullptr);
    } else if (name == "_Z20flush_uppermem_cachePvS_i") {
        qemu_plugin_register_vcpu_tb_exec_cb(tb, on_flush_block, QEMU_PLUGIN_CB_NO_REGS,
                                             reinterpret_cast<void*>(static_cast<uintptr_t>(n)));
    } else {
        qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &executed, n);
    }
}

void on_thread(qemu_plugin_id_t, unsigned int)
{
    ++threads;
}

void on_process_exit(qemu_plugin_id_t, void*)
{
    std::fprintf(out, "threads %u\n", threads);
    std::fclose(out);
}

}  // namespace

int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t*, int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "out=", 4) == 0) {
            out = std::fopen(argv[i] + 4, "w");
        }
    }
    if (!out) {
        std::fprintf(stderr, "frame_count_plugin: needs out=<file>, a file it can write\n");
        return -1;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_vcpu_init_cb(id, on_thread);
    qemu_plugin_register_atexit_cb(id, on_process_exit, nullptr);
    return 0;
}
