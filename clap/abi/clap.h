// The CLAP 1.1.10 ABI, declared by this project: one include for all of it.
#pragma once

#include "clap/abi/entry.h"
#include "clap/abi/events.h"
#include "clap/abi/host.h"
#include "clap/abi/plugin.h"
#include "clap/abi/process.h"
#include "clap/abi/stream.h"
#include "clap/abi/version.h"

#include "clap/abi/ext/audio-ports.h"
#include "clap/abi/ext/gui.h"
#include "clap/abi/ext/latency.h"
#include "clap/abi/ext/log.h"
#include "clap/abi/ext/note-name.h"
#include "clap/abi/ext/note-ports.h"
#include "clap/abi/ext/params.h"
#include "clap/abi/ext/posix-fd-support.h"
#include "clap/abi/ext/render.h"
#include "clap/abi/ext/state.h"
#include "clap/abi/ext/tail.h"
#include "clap/abi/ext/thread-check.h"
#include "clap/abi/ext/timer-support.h"
