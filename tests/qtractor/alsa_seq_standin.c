/* A stand-in for the ALSA sequencer, preloaded into Qtractor by its smoke test: a container has
 * no /dev/snd/seq, and Qtractor's engine will not start without a sequencer. Every call that takes
 * the sequencer handle answers as a sequencer with no other clients and no events would; the
 * calls on plain info records stay libasound's own. No MIDI passes. */
#include <errno.h>
#include <poll.h>
#include <stddef.h>
#include <string.h>
#include <unistd.h>

/* Defines libasound's sequencer functions under their own names, with default visibility so that
   the dynamic linker finds these preloaded ones first. Opening hands out one static object, whose
   pipe gives the caller a descriptor to poll that never becomes readable. Lookups of clients,
   ports and subscribers end at once with -ENOENT, input reports -EAGAIN, and the remaining calls
   mostly report success without doing anything. The only state is that pipe and the next port
   number. */
#define EXPORT __attribute__((visibility("default")))

struct standin_seq {
  int quiet[2]; /* a pipe nobody writes: the descriptor Qtractor polls for input */
};
/* A descriptor of -1 marks the pipe as not yet made. Both ends stay open, because closing the
   write end would make poll report a hang-up on the read end. */
static struct standin_seq g_seq = {{-1, -1}};
static int g_next_port = 0;

/* The pipe is made on the first open only, and later opens get the same handle. If pipe fails, its
   error comes back negated and *handle is left alone. */
EXPORT int snd_seq_open(void** handle, const char* name, int streams, int mode) {
  (void)name, (void)streams, (void)mode;
  if (g_seq.quiet[0] < 0 && pipe(g_seq.quiet) != 0)
    return -errno;
  *handle = &g_seq;
  return 0;
}
/* Keeps the pipe, so a later open can use it again. */
EXPORT int snd_seq_close(void* seq) {
  (void)seq;
  return 0;
}
EXPORT int snd_seq_client_id(void* seq) {
  (void)seq;
  return 128;
}
EXPORT int snd_seq_set_client_name(void* seq, const char* name) {
  (void)seq, (void)name;
  return 0;
}
/* Ports are numbered 0, 1, 2 and so on across all opens, and deleting one does not free its
   number. */
EXPORT int snd_seq_create_simple_port(void* seq, const char* name, unsigned caps, unsigned type) {
  (void)seq, (void)name, (void)caps, (void)type;
  return g_next_port++;
}
EXPORT int snd_seq_delete_simple_port(void* seq, int port) {
  (void)seq, (void)port;
  return 0;
}
EXPORT int snd_seq_alloc_queue(void* seq) {
  (void)seq;
  return 0;
}
EXPORT int snd_seq_free_queue(void* seq, int q) {
  (void)seq, (void)q;
  return 0;
}
EXPORT int snd_seq_control_queue(void* seq, int q, int type, int value, void* ev) {
  (void)seq, (void)q, (void)type, (void)value, (void)ev;
  return 0;
}
EXPORT int snd_seq_drain_output(void* seq) {
  (void)seq;
  return 0;
}
EXPORT int snd_seq_drop_input(void* seq) {
  (void)seq;
  return 0;
}
EXPORT int snd_seq_drop_output(void* seq) {
  (void)seq;
  return 0;
}
/* Clears *ev along with the error, so the caller is not left holding an old pointer. */
EXPORT int snd_seq_event_input(void* seq, void** ev) {
  (void)seq;
  *ev = NULL;
  return -EAGAIN;
}
EXPORT int snd_seq_event_input_pending(void* seq, int fetch) {
  (void)seq, (void)fetch;
  return 0;
}
/* The event is dropped and stays the caller's, neither kept nor freed here. */
EXPORT int snd_seq_event_output(void* seq, void* ev) {
  (void)seq, (void)ev;
  return 0;
}
EXPORT int snd_seq_event_output_direct(void* seq, void* ev) {
  (void)seq, (void)ev;
  return 0;
}
/* Has nothing to release, since snd_seq_event_input hands out no events. */
EXPORT int snd_seq_free_event(void* ev) {
  (void)ev;
  return 0;
}
EXPORT int snd_seq_get_any_client_info(void* seq, int client, void* info) {
  (void)seq, (void)client, (void)info;
  return -ENOENT;
}
EXPORT int snd_seq_get_any_port_info(void* seq, int client, int port, void* info) {
  (void)seq, (void)client, (void)port, (void)info;
  return -ENOENT;
}
/* Reports success but leaves info as the caller filled it. */
EXPORT int snd_seq_get_port_info(void* seq, int port, void* info) {
  (void)seq, (void)port, (void)info;
  return 0;
}
EXPORT int snd_seq_set_port_info(void* seq, int port, void* info) {
  (void)seq, (void)port, (void)info;
  return 0;
}
EXPORT int snd_seq_get_queue_status(void* seq, int q, void* status) {
  (void)seq, (void)q, (void)status;
  return 0;
}
EXPORT int snd_seq_get_queue_tempo(void* seq, int q, void* tempo) {
  (void)seq, (void)q, (void)tempo;
  return 0;
}
EXPORT int snd_seq_set_queue_tempo(void* seq, int q, void* tempo) {
  (void)seq, (void)q, (void)tempo;
  return 0;
}
EXPORT int snd_seq_set_queue_timer(void* seq, int q, void* timer) {
  (void)seq, (void)q, (void)timer;
  return 0;
}
/* Must agree with the number of entries snd_seq_poll_descriptors fills. */
EXPORT int snd_seq_poll_descriptors_count(void* seq, short events) {
  (void)seq, (void)events;
  return 1;
}
/* Needs snd_seq_open first: until then the descriptor is -1, an entry poll ignores. Returns the
   number of entries written, 0 when there is no room. */
EXPORT int snd_seq_poll_descriptors(void* seq, struct pollfd* pfds, unsigned space, short events) {
  (void)seq;
  if (space < 1)
    return 0;
  pfds[0].fd = g_seq.quiet[0];
  pfds[0].events = events;
  pfds[0].revents = 0;
  return 1;
}
/* Fails on the first call, so a loop over clients ends without a single one, not even the caller's
   own 128. */
EXPORT int snd_seq_query_next_client(void* seq, void* info) {
  (void)seq, (void)info;
  return -ENOENT;
}
EXPORT int snd_seq_query_next_port(void* seq, void* info) {
  (void)seq, (void)info;
  return -ENOENT;
}
EXPORT int snd_seq_query_port_subscribers(void* seq, void* subs) {
  (void)seq, (void)subs;
  return -ENOENT;
}
EXPORT int snd_seq_remove_events(void* seq, void* spec) {
  (void)seq, (void)spec;
  return 0;
}
/* Records no connection, so snd_seq_query_port_subscribers still finds none afterwards. */
EXPORT int snd_seq_subscribe_port(void* seq, void* sub) {
  (void)seq, (void)sub;
  return 0;
}
EXPORT int snd_seq_unsubscribe_port(void* seq, void* sub) {
  (void)seq, (void)sub;
  return 0;
}
