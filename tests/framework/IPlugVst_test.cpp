// The VST 2.4 wrapper driven through its effect record, as a host drives it, with a small
// plug-in and editor that record what reaches them and a host callback that records what
// the wrapper asks.
#include "framework/IParam.h"
#include "framework/IPlugVST.h"
#include "framework/MidiMessages.h"
#include "framework/PluginCreation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// ---- recording host ---------------------------------------------------------------------

struct HostCall
{
  int32_t opcode;
  int32_t index;
  intptr_t value;
  float opt;
};

// Keeps a log of the callbacks it receives and holds the answers to give. A test changes the
// answer fields before it drives the wrapper, then reads the call list and the captured events
// afterwards.
struct RecordingHost
{
  std::vector<HostCall> calls;
  std::string product = "TestHost";
  intptr_t vendorVersion = 50102;
  bool giveTime = true;
  VstTimeInfo time = {};
  intptr_t processLevel = kVstProcessLevelRealtime;
  intptr_t eventsAnswer = 1;
  // Events are stored as copies, so tests can inspect them after the callback has returned. For
  // sysex just the record is copied: its sysexDump pointer still refers to the sender's bytes,
  // which is what the pass-through test compares.
  std::vector<VstMidiEvent> midiSent;
  std::vector<VstMidiSysexEvent> sysexSent;

  int Count(int32_t opcode) const
  {
    int n = 0;
    for (const HostCall& c : calls) n += c.opcode == opcode;
    return n;
  }
};

// The host callback is a plain function pointer with no context argument of its own, so the
// current test's host is reached through this global. The fixture sets it in SetUp and clears it
// in TearDown after the effect is closed, so calls made while closing are still recorded.
RecordingHost* gHost = nullptr;

intptr_t HostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  if (!gHost) return 0;
  gHost->calls.push_back({opcode, index, value, opt});
  switch (opcode)
  {
    case audioMasterGetProductString:
      // The limit of 64 counts the terminator, so a product name set by a test is cut at 63
      // characters.
      std::snprintf(static_cast<char*>(ptr), 64, "%s", gHost->product.c_str());
      return 1;
    case audioMasterGetVendorVersion:
      return gHost->vendorVersion;
    case audioMasterGetTime:
      // Hands out the address of the test's own time record, so a test can edit that record
      // between queries without setting it again. A zero answer stands for a host that has no time
      // information.
      return gHost->giveTime ? reinterpret_cast<intptr_t>(&gHost->time) : 0;
    case audioMasterGetCurrentProcessLevel:
      return gHost->processLevel;
    case audioMasterProcessEvents:
    {
      const VstEvents* list = static_cast<const VstEvents*>(ptr);
      for (int i = 0; i < list->numEvents; ++i)
      {
        // The list holds pointers to a generic event header, and the type field decides which full
        // record lies behind it. It must be read before the cast, because the two records differ
        // in layout and size.
        if (list->events[i]->type == kVstMidiType)
          gHost->midiSent.push_back(*reinterpret_cast<const VstMidiEvent*>(list->events[i]));
        else if (list->events[i]->type == kVstSysExType)
          gHost->sysexSent.push_back(*reinterpret_cast<const VstMidiSysexEvent*>(list->events[i]));
      }
      return gHost->eventsAnswer;
    }
    default:
      return 0;
  }
}

// ---- recording plug-in and editor ------------------------------------------------------------

struct PlugLog
{
  // The editor and the parameter handler write to this one list, which makes their relative order
  // testable. Separate lists would show that both ran but not which came first.
  std::vector<std::string> order; // editor hand-overs and change handlers, in order
  int resets = 0;
  int idleTicks = 0;
  int editorIdles = 0;
  int destroyed = 0;
  int opened = 0;
  int closed = 0;
  std::vector<std::string> events;
  bool throwInHandler = false;
  std::function<void()> inView; // runs inside the editor's OpenView and CloseView
};

class TestPlug;

// Stands in for the real editor surface and draws nothing. It counts view calls and idles, and
// logs control updates with the parameter's stored value at that moment, which shows whether the
// update came before or after the store.
class FakeEditor : public IEditorSurface
{
public:
  FakeEditor(PlugLog* log, IPlugBase* plug, bool canOpen) : mLog(log), mPlug(plug), mCanOpen(canOpen) {}
  void ApplyParamValue(int paramIdx, bool normalized, double value) override
  {
    char buf[160];
    // Prints the value handed over and the value still stored. Setting Gain from 0 to normalized
    // 0.75 gives "editor 0 norm 0.75 (param 0)", so the parameter has not moved yet when the
    // control is told.
    std::snprintf(buf, sizeof buf, "editor %d %s %g (param %g)", paramIdx, normalized ? "norm" : "plain", value,
                  mPlug->GetParam(paramIdx)->Value());
    mLog->order.push_back(buf);
  }
  int Width() const override { return 456; }
  int Height() const override { return 660; }
  void AllocateDrawBitmaps() override {}
  void ChangeSize(int, int) override {}
  void* OpenView(void* parent) override
  {
    ++mLog->opened;
    if (mLog->inView) mLog->inView();
    // The parent handle doubles as the view handle and is not dereferenced, so tests can pass an
    // arbitrary non-null number. Null plays the part of a view that could not be made.
    return mCanOpen ? parent : nullptr;
  }
  void CloseView() override
  {
    ++mLog->closed;
    if (mLog->inView) mLog->inView();
  }
  void OnHostIdle() override { ++mLog->editorIdles; }

private:
  PlugLog* mLog;
  IPlugBase* mPlug;
  bool mCanOpen;
};

struct PlugOptions
{
  // Two main inputs, two side-chain inputs and two outputs: the effect record shows this as 4
  // inputs and 2 outputs, with pins 2 and 3 being the side chain.
  const char* io = "2-2-2";
  int presets = 1;
  bool midi = false;
  bool chunks = false;
  bool instrument = false;
};

// A four-parameter plug-in that logs what the wrapper passes to it. The processing method is left
// to the base class, which copies inputs 0 and 1 to the outputs. The log is borrowed and must
// outlive the plug-in, since the destructor still writes to it.
class TestPlug : public IPlugVST
{
public:
  TestPlug(audioMasterCallback cb, PlugLog* log, const PlugOptions& o = PlugOptions())
    : IPlugVST(cb, 4, o.io, o.presets, "Test Plug", "Test Product", "Test Maker", 0x010203, VstFourCC('T', 'e', 's', 't'),
               VstFourCC('M', 'k', 'r', '1'), 256, o.midi, o.chunks, o.instrument),
      mLog(log)
  {
    // With a shape of 1 the range maps linearly: normalized 0.75 is -12 + 0.75 * 24 = 6 dB and
    // 0.25 is -6 dB. The expected values in the tests rest on this.
    GetParam(0)->DefineDouble("Gain", "dB", "", 0, -12, 12, 0.1, 1);
    GetParam(1)->DefineInt("Mode", 0, 0, 1, "", "");
    GetParam(2)->DefineBool("Switch", false, "", "");
    GetParam(3)->DefineDouble("Flip", "st", "", 0, -10, 10, 0.1, 1);
    // The sign is flipped between the stored value and its text. Typing "3" stores -3, and a
    // stored 0 is shown as "-0.0".
    GetParam(3)->SetNegateDisplay(true);
    AssignChannelLabels();
  }
  ~TestPlug() override { ++mLog->destroyed; }

  void ResetProcessing() override
  {
    WDL_MutexLock lock(&GetMutex());
    ++mLog->resets;
  }
  void HandleParamChange(int paramIdx) override
  {
    WDL_MutexLock lock(&GetMutex());
    char buf[80];
    std::snprintf(buf, sizeof buf, "handler %d (param %g)", paramIdx, GetParam(paramIdx)->Value());
    mLog->order.push_back(buf);
    // Thrown after the entry is logged and while the scoped lock is held. Unwinding runs the
    // lock's destructor, so this method gives back its own hold on the mutex; any hold taken
    // further up is the wrapper's to release.
    if (mLog->throwInHandler) throw std::runtime_error("handler failed");
  }
  void BeforeEditorResize() override {}
  void IdleTick() override { ++mLog->idleTicks; }
  void HandleMidiMessage(TimedMidiMessage* msg) override
  {
    char buf[64];
    std::snprintf(buf, sizeof buf, "midi %d %02X %d %d", msg->mOffset, msg->mStatus, msg->mData1, msg->mData2);
    mLog->events.push_back(buf);
  }
  void HandleSysexMessage(TimedSysexMessage* msg) override
  {
    char buf[64];
    // The first data byte is read only when the size is not zero, so an empty message does not
    // touch its data pointer.
    std::snprintf(buf, sizeof buf, "sysex %d %d %02X", msg->mOffset, msg->mSize, msg->mSize ? msg->mData[0] : 0);
    mLog->events.push_back(buf);
  }

private:
  PlugLog* mLog;
};

// Fixture that owns the recording host and the log while the plug-in lives on the heap. A test
// calls Make first, then AttachEditor if it needs one, and may call Make again after effClose.
// TearDown closes an effect that is still open, before the log and host members go away.
class Wrapper : public ::testing::Test
{
protected:
  void SetUp() override { gHost = &host; }
  void TearDown() override
  {
    if (effect) Dispatch(effClose);
    gHost = nullptr;
  }

  void Make(const PlugOptions& o = PlugOptions())
  {
    // The plug-in is not deleted here or by the fixture's destructor: effClose deletes it. Calling
    // Make a second time without closing first would lose the earlier instance.
    plug = new TestPlug(HostCallback, &log, o);
    effect = plug->GetAEffect();
  }
  void AttachEditor(bool canOpen = true)
  {
    plug->AttachEditor(new FakeEditor(&log, plug, canOpen)); // through the virtual slot
    // Drops whatever was logged up to and including the attachment, so a test's expected list
    // starts with its own first action.
    log.order.clear();
  }
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0)
  {
    intptr_t r = effect->dispatcher(effect, opcode, index, value, ptr, opt);
    // After effClose the plug-in is gone, so both pointers are cleared. TearDown tests the effect
    // pointer and would otherwise close the same instance twice. The result was saved beforehand
    // because the record must not be read again.
    if (opcode == effClose) effect = nullptr, plug = nullptr;
    return r;
  }
  std::string Display(int index)
  {
    char buf[64] = {};
    Dispatch(effGetParamDisplay, index, 0, buf);
    return buf;
  }
  // Whether another thread can take the plug-in mutex within a second.
  bool MutexIsFree()
  {
    // The attempt has to come from another thread. WDL_Mutex is recursive, so the calling thread
    // could enter it again even while holding it, and the answer would be true in exactly the case
    // the tests look for.
    WDL_Mutex* m = &plug->GetMutex();
    // Shared ownership keeps the promise alive if the wait times out and this function returns
    // while the detached thread is still blocked. A promise on the stack would then be written to
    // after its lifetime.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    // Detached, so that a mutex left locked fails the test instead of hanging it.
    std::thread([m, done] {
      m->Enter();
      m->Leave();
      done->set_value();
    }).detach();
    return f.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  }

  RecordingHost host;
  PlugLog log;
  // Both pointers are valid from Make to effClose. They belong to the same instance, and the
  // record's object field points back to the plug-in.
  TestPlug* plug = nullptr;
  AEffect* effect = nullptr;
};
} // namespace

// ---- effect record and creation ---------------------------------------------------------------

TEST_F(Wrapper, EffectRecordFollowsTheConfiguration)
{
  // One row per configuration. Compared with the first row's flags 0x1010, the "1-1 2-2" layout
  // adds 0x08, chunk support adds 0x20 and an instrument adds 0x100. That last one also changes
  // the category from effect to synth.
  struct Case { PlugOptions o; int32_t flags; int inputs; int outputs; intptr_t category; };
  PlugOptions mono;
  mono.io = "1-1 2-2";
  PlugOptions chunks;
  chunks.chunks = true;
  PlugOptions synth;
  synth.instrument = true;
  const Case cases[] = {
      {PlugOptions(), 0x1010, 4, 2, kPlugCategEffect},
      {mono, 0x1018, 2, 2, kPlugCategEffect},
      {chunks, 0x1030, 4, 2, kPlugCategEffect},
      {synth, 0x1110, 4, 2, kPlugCategSynth},
  };
  for (const Case& c : cases)
  {
    Make(c.o);
    EXPECT_EQ(effect->flags, c.flags) << c.o.io;
    EXPECT_EQ(effect->numInputs, c.inputs);
    EXPECT_EQ(effect->numOutputs, c.outputs);
    EXPECT_EQ(Dispatch(effGetPlugCategory), c.category);
    EXPECT_EQ(effect->initialDelay, 256);
    // The version is given to the constructor with one byte per part and reported with two decimal
    // digits per part: 0x010203 becomes 1 * 10000 + 2 * 100 + 3 = 10203.
    EXPECT_EQ(effect->version, 10203);
    EXPECT_EQ(effect->object, plug);
    EXPECT_EQ(plug->InputArrangement().numChannels, c.inputs);
    EXPECT_EQ(plug->InputArrangement().type, SpeakerArrangementType(c.inputs));
    // The block size before the host has set one. The reset test counts on it when it sends 1024
    // as an unchanged size.
    EXPECT_EQ(plug->GetBlockSize(), 1024);
    Dispatch(effClose);
  }
  EXPECT_EQ(log.destroyed, 4);

  // Zero, one and two channels have arrangement types of their own; the larger counts tried here,
  // 3 and 4, fall back to user-defined.
  const int types[][2] = {{0, kSpeakerArrEmpty}, {1, kSpeakerArrMono}, {2, kSpeakerArrStereo}, {4, kSpeakerArrUserDefined}, {3, kSpeakerArrUserDefined}};
  for (const auto& t : types) EXPECT_EQ(SpeakerArrangementType(t[0]), t[1]);
}

namespace
{
// The factory passed to CreatePluginInstance is a plain function that receives nothing but the
// callback. Its log, options and failure switch therefore live at namespace scope, and a test sets
// the options before it creates an instance.
PlugLog gFactoryLog;
PlugOptions gFactoryOptions;
bool gFactoryThrows = false;

IPlugVST* MakeTestPlug(audioMasterCallback cb)
{
  // Thrown before anything is allocated, so creation sees the exception with no plug-in to delete.
  if (gFactoryThrows) throw std::runtime_error("construction failed");
  return new TestPlug(cb, &gFactoryLog, gFactoryOptions);
}
} // namespace

TEST_F(Wrapper, CreationFillsPresetsAndNeverThrows)
{
  gFactoryOptions = PlugOptions();
  // A request for no presets still has to give the host one program, so the record is expected to
  // show 1.
  gFactoryOptions.presets = 0;
  AEffect* e = CreatePluginInstance(HostCallback, &MakeTestPlug);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->numPrograms, 1);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0);

  gFactoryOptions.presets = 3;
  e = CreatePluginInstance(HostCallback, &MakeTestPlug);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->numPrograms, 3);
  char name[32];
  for (int i = 0; i < 3; ++i)
  {
    // Creation has filled the unused slots, so the three programs answer with the name "Empty"
    // although the test plug-in stores no presets itself.
    EXPECT_EQ(e->dispatcher(e, effGetProgramNameIndexed, i, 0, name, 0), 1);
    EXPECT_STREQ(name, "Empty");
  }
  e->dispatcher(e, effClose, 0, 0, nullptr, 0);

  // A failing constructor gives null, and the creation mutex is free for the next one
  // (the next call would hang otherwise).
  gFactoryThrows = true;
  EXPECT_EQ(CreatePluginInstance(HostCallback, &MakeTestPlug), nullptr);
  gFactoryThrows = false;
  // Runs on a new thread because a recursive mutex left locked would let the thread of the failed
  // creation straight back in and hide the problem.
  auto next = std::async(std::launch::async, [] { return CreatePluginInstance(HostCallback, &MakeTestPlug); });
  ASSERT_EQ(next.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  e = next.get();
  ASSERT_NE(e, nullptr);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0);
  EXPECT_EQ(CreatePluginInstance(HostCallback, nullptr), nullptr);
}

TEST_F(Wrapper, NullObjectIsAnsweredWithoutTouchingAnything)
{
  AEffect empty;
  // A zeroed record has null function pointers as well as a null object, which is why the
  // callbacks are called by name here instead of through the record.
  std::memset(&empty, 0, sizeof empty);
  EXPECT_EQ(VSTDispatcher(&empty, effOpen, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(VSTDispatcher(&empty, effClose, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(VSTDispatcher(nullptr, effGetVstVersion, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(VSTGetParameter(&empty, 0), 0.0f);
  VSTSetParameter(&empty, 0, 0.5f);
  // Four null channel pointers, used for inputs and outputs alike. Processing them would crash, so
  // the process callbacks must return on the missing object before looking at the channels.
  float* io[4] = {};
  VSTProcessFloat(&empty, io, io, 16);
  VSTProcessAccumulate(nullptr, io, io, 16);
  VSTProcessDouble(&empty, nullptr, nullptr, 16);
}

// ---- locking ---------------------------------------------------------------------------------------

TEST_F(Wrapper, IdleCallsRunWithoutThePluginMutex)
{
  Make();
  AttachEditor();
  // Another thread holds the plug-in mutex (as a long audio block would).
  std::promise<void> held, release;
  std::thread holder([&] {
    plug->GetMutex().Enter();
    held.set_value();
    release.get_future().wait();
    plug->GetMutex().Leave();
  });
  // Waits until the holder really has the mutex. Without this the idle calls could finish before
  // it was taken and the test would pass without proving anything.
  held.get_future().wait();
  auto idle = std::async(std::launch::async, [&] {
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
    effect->dispatcher(effect, effIdle, 0, 0, nullptr, 0);
  });
  // The outcome is saved first and checked at the end. The holder must be released and joined in
  // between: a blocked idle call can then finish, and no thread still uses the plug-in when
  // TearDown deletes it.
  bool done = idle.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  release.set_value();
  holder.join();
  idle.wait();
  EXPECT_TRUE(done) << "an idle call waited for the plug-in mutex";
  // Two opcodes were sent, effEditIdle and effIdle, and both are expected to reach the plug-in and
  // its editor, hence 2 on each side.
  EXPECT_EQ(log.idleTicks, 2);
  EXPECT_EQ(log.editorIdles, 2);
}

TEST_F(Wrapper, EditorOpenAndCloseRunWithoutThePluginMutex)
{
  Make();
  AttachEditor();
  // The editor's window and OpenGL context are made and destroyed in there: an audio block
  // must not wait for that, and the surface takes its own mutex before the plug-in's.
  std::vector<bool> free;
  // Runs inside OpenView and CloseView on the dispatching thread, so it samples the mutex at the
  // moment the view is being made or closed.
  log.inView = [&] { free.push_back(MutexIsFree()); };
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 1);
  EXPECT_EQ(Dispatch(effEditClose), 1);
  // The hook captures the local vector by reference. It is removed so that a view call during
  // TearDown cannot write to a vector that no longer exists.
  log.inView = nullptr;
  // A fatal check, because the next lines index both entries. A different count would mean that
  // OpenView or CloseView was not reached exactly once.
  ASSERT_EQ(free.size(), 2u);
  EXPECT_TRUE(free[0]) << "effEditOpen held the plug-in mutex while the view was made";
  EXPECT_TRUE(free[1]) << "effEditClose held the plug-in mutex while the view was closed";
}

TEST_F(Wrapper, CloseReleasesTheMutexBeforeDeleting)
{
  Make();
  // Closing from inside a nested lock would leave the mutex held by a dead object; a
  // plain close must free and delete cleanly (the sanitizer build sees any use after free).
  EXPECT_EQ(Dispatch(effClose), 0);
  EXPECT_EQ(log.destroyed, 1);
}

TEST_F(Wrapper, ExceptionsStopAtTheCallbacksAndReleaseTheMutex)
{
  Make();
  log.throwInHandler = true;
  // A host calls through C function pointers and cannot be expected to handle a C++ exception, so
  // the handler's error has to end inside the wrapper. The mutex is probed after each of the three
  // entry points that run handlers.
  VSTSetParameter(effect, 0, 0.75f);
  EXPECT_TRUE(MutexIsFree());
  EXPECT_EQ(Dispatch(effOpen), 0); // runs every handler
  EXPECT_TRUE(MutexIsFree());
  // The text itself is valid and would give 1 without the throwing handler, so the 0 reports the
  // failed handler.
  EXPECT_EQ(Dispatch(effString2Parameter, 0, 0, const_cast<char*>("3")), 0);
  EXPECT_TRUE(MutexIsFree());
  log.throwInHandler = false;
  EXPECT_EQ(Dispatch(effGetVstVersion), 2400);
}

// ---- dispatcher opcodes -----------------------------------------------------------------------------

TEST_F(Wrapper, ResetsOnEveryRateAndSizeCallButNotOnSwitchOn)
{
  Make();
  // The resets column is a running total over the sequence, so the rows cannot be reordered.
  // Switching on leaves it at 4, switching off raises it to 5, and the five refused values after
  // that leave it there.
  struct Step { int32_t opcode; intptr_t value; float opt; int resets; };
  const Step steps[] = {
      {effSetSampleRate, 0, 44100.0f, 1}, // unchanged rate: reset all the same
      {effSetSampleRate, 0, 48000.0f, 2},
      {effSetBlockSize, 1024, 0, 3},      // unchanged size
      {effSetBlockSize, 512, 0, 4},
      {effMainsChanged, 1, 0, 4},
      {effMainsChanged, 0, 0, 5},
      {effSetBlockSize, 0, 0, 5},         // refused
      {effSetBlockSize, -64, 0, 5},
      {effSetSampleRate, 0, -1.0f, 5},
      {effSetSampleRate, 0, NAN, 5},
      {effSetSampleRate, 0, INFINITY, 5},
  };
  for (const Step& s : steps)
  {
    EXPECT_EQ(Dispatch(s.opcode, 0, s.value, nullptr, s.opt), 0);
    EXPECT_EQ(log.resets, s.resets) << s.opcode << " " << s.value << " " << s.opt;
  }
  // The last accepted values survive the refused ones: 48000 and 512, not the negative, zero, NaN
  // or infinite inputs that followed.
  EXPECT_EQ(plug->GetSampleRate(), 48000.0);
  EXPECT_EQ(plug->GetBlockSize(), 512);
}

TEST_F(Wrapper, OpenAdaptsOnceAndRunsEveryHandler)
{
  // Set before effOpen, because that is when the wrapper asks for the product name and adapts to
  // it.
  host.product = "Forte 4";
  Make();
  EXPECT_EQ(Dispatch(effOpen), 0);
  const std::vector<std::string> handlers = {"handler 0 (param 0)", "handler 1 (param 0)", "handler 2 (param 0)",
                                             "handler 3 (param 0)"};
  EXPECT_EQ(log.order, handlers);
  // Forte takes stereo only: the side-chain pins are disconnected.
  EXPECT_TRUE(plug->InputIsConnected(1));
  EXPECT_FALSE(plug->InputIsConnected(2));
  EXPECT_FALSE(plug->InputIsConnected(3));
  // Disconnecting pins does not shrink the record: the host still sees the four inputs announced
  // at creation.
  EXPECT_EQ(effect->numInputs, 4);
  Dispatch(effOpen);
  // The second effOpen reuses the stored identification instead of asking the host again.
  EXPECT_EQ(host.Count(audioMasterGetProductString), 1);
}

TEST_F(Wrapper, HostIsIdentifiedOnce)
{
  // The packed version holds the decimal pairs as bytes. 50102 splits into 5, 1 and 2 and becomes
  // 0x050102; 120000 gives 12, 0, 0 and 0x0C0000; 999 gives 0, 9 and 99, which is 0x000963.
  struct Case { const char* product; intptr_t version; int kind; int packed; int versionCalls; };
  const Case cases[] = {
      {"REAPER", 50102, 1, 0x050102, 1},
      {"Cubase VST", 120000, 3, 0x0C0000, 1},
      {"", 50102, 0, 0, 0},            // empty product: the version is not asked
      {"Unheard Of", 999, 0, 0x000963, 1},
  };
  for (const Case& c : cases)
  {
    host.calls.clear();
    host.product = c.product;
    host.vendorVersion = c.version;
    Make();
    EXPECT_EQ(plug->IdentifyHost(), c.kind) << c.product;
    // The repeated call must give the same kind from the stored result; the counts below show that
    // it asked nothing new.
    EXPECT_EQ(plug->IdentifyHost(), c.kind);
    EXPECT_EQ(plug->StoredHostVersion(), c.packed) << c.product;
    EXPECT_EQ(host.Count(audioMasterGetProductString), 1) << c.product;
    EXPECT_EQ(host.Count(audioMasterGetVendorVersion), c.versionCalls) << c.product;
    Dispatch(effClose);
  }
}

TEST_F(Wrapper, SetParameterOrderAndLimits)
{
  Make();
  AttachEditor();
  VSTSetParameter(effect, 0, 0.75f);
  const std::vector<std::string> expected = {"editor 0 norm 0.75 (param 0)", "handler 0 (param 6)"};
  EXPECT_EQ(log.order, expected); // controls first, then the value, then the handler
  EXPECT_EQ(VSTGetParameter(effect, 0), 0.75f);

  struct Case { float in; float normalized; };
  // Out-of-range and infinite inputs are limited to 0..1. The last row leaves 0.25 stored, which
  // the NaN check after the loop relies on as the value that must survive.
  const Case cases[] = {{1.7f, 1.0f}, {-0.5f, 0.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}, {0.25f, 0.25f}};
  for (const Case& c : cases)
  {
    VSTSetParameter(effect, 0, c.in);
    EXPECT_EQ(VSTGetParameter(effect, 0), c.normalized) << c.in;
  }
  log.order.clear();
  VSTSetParameter(effect, 0, NAN);
  EXPECT_EQ(VSTGetParameter(effect, 0), 0.25f);
  EXPECT_TRUE(log.order.empty());

  // With four parameters, 4 is the first index past the end. Setting there or at -1 reaches
  // neither editor nor handler, and reading gives 0.
  VSTSetParameter(effect, 4, 0.5f);
  VSTSetParameter(effect, -1, 0.5f);
  EXPECT_TRUE(log.order.empty());
  EXPECT_EQ(VSTGetParameter(effect, 4), 0.0f);
  EXPECT_EQ(VSTGetParameter(effect, -1), 0.0f);
  // Changes that come from the host are not sent back to it as automation. Doing so would report
  // the host's own edit as one made in the plug-in.
  EXPECT_EQ(host.Count(audioMasterAutomate), 0);
}

TEST_F(Wrapper, StringToParameter)
{
  Make();
  AttachEditor();
  EXPECT_EQ(Dispatch(effString2Parameter, 0, 0, const_cast<char*>("20")), 1);
  const std::vector<std::string> expected = {"editor 0 plain 20 (param 0)", "handler 0 (param 12)"};
  EXPECT_EQ(log.order, expected); // unlimited value to the controls, limited one stored
  EXPECT_EQ(host.Count(audioMasterAutomate), 0);

  struct Case { int index; const char* text; intptr_t result; double value; };
  // The rows build on each other, since a refused text must leave the value of the row before it.
  // "abc" reads as 0 and is accepted; "inf", "-1e400" (too large for a double) and "NaN" are
  // refused and the 0 stays. For the switch, only the exact texts "on" and "off" are accepted
  // among those tried.
  const Case cases[] = {
      {0, "3.25", 1, 3.25},  {0, "-6.5dB", 1, -6.5}, {0, " +2", 1, 2},   {0, "abc", 1, 0},
      {0, "inf", 0, 0},      {0, "-1e400", 0, 0},    {0, "NaN", 0, 0},   {0, "-13", 1, -12},
      {3, "3", 1, -3},       {3, "-2.5", 1, 2.5},   // negated display: typed as shown
      {2, "on", 1, 1},       {2, "off", 1, 0},       {2, "On", 0, 0},    {2, "1", 0, 0},
      {1, "0.7", 1, 0.7},    // limited, not rounded to the step
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(Dispatch(effString2Parameter, c.index, 0, const_cast<char*>(c.text)), c.result) << c.text;
    EXPECT_EQ(plug->GetParam(c.index)->Value(), c.value) << c.text;
  }
  // A null text is answered with 1 for an existing parameter and changes nothing that is checked
  // here; the next line shows that an index out of range gives 0.
  EXPECT_EQ(Dispatch(effString2Parameter, 0, 0, nullptr), 1);
  EXPECT_EQ(Dispatch(effString2Parameter, 9, 0, const_cast<char*>("1")), 0);
}

TEST_F(Wrapper, ParameterTextsAndHostExtensionQueries)
{
  Make();
  char buf[64];
  struct Case { int32_t opcode; int index; const char* text; };
  const Case cases[] = {
      {effGetParamName, 0, "Gain"},   {effGetParamLabel, 0, "dB"},    {effGetParamDisplay, 0, "0.0"},
      {effGetParamName, 2, "Switch"}, {effGetParamLabel, 2, ""},      {effGetParamDisplay, 2, "off"},
      {effGetParamLabel, 3, "st"},    {effGetParamDisplay, 3, "-0.0"}, {effGetParamDisplay, 1, "0"},
  };
  for (const Case& c : cases)
  {
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(Dispatch(c.opcode, c.index, 0, buf), 0);
    EXPECT_STREQ(buf, c.text) << c.opcode << " " << c.index;
  }
  // An index past the last parameter must leave the host's buffer as it was, so the buffer is
  // given contents that would show a write.
  std::strcpy(buf, "kept");
  Dispatch(effGetParamName, 4, 0, buf);
  EXPECT_STREQ(buf, "kept");

  std::memset(buf, 0, sizeof buf);
  // Asks for the text of a given normalized value: the parameter index travels in the value
  // argument and the normalized value in opt. 0.75 on Gain is 6 dB, hence "6.0". For index 99 the
  // call is still acknowledged but the buffer stays untouched.
  EXPECT_EQ(Dispatch(effVendorSpecific, 7, 0, buf, 0.75f), 0xBEEF);
  EXPECT_STREQ(buf, "6.0");
  EXPECT_EQ(Dispatch(effVendorSpecific, 7, 2, buf, 1.0f), 0xBEEF);
  EXPECT_STREQ(buf, "on");
  std::strcpy(buf, "kept");
  EXPECT_EQ(Dispatch(effVendorSpecific, 7, 99, buf, 0.5f), 0xBEEF);
  EXPECT_STREQ(buf, "kept");
  // Indexed by parameter. The integer and the switch are stepped and are acknowledged; the two
  // continuous parameters give 0, as do the indices just outside the range.
  const intptr_t integerStep[] = {0, 0xBEEF, 0xBEEF, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Dispatch(effVendorSpecific, 8, i), integerStep[i]) << i;
  EXPECT_EQ(Dispatch(effVendorSpecific, 8, 4), 0);
  EXPECT_EQ(Dispatch(effVendorSpecific, 8, -1), 0);

  EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("hasCockosExtensions")), intptr_t(0xBEEF0000));
  EXPECT_EQ(plug->HostExtensionFlags(), 1);
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("hasCockosViewAsConfig")), intptr_t(0xBEEF0000));
  // The recognised queries add up as bits: the first sets 1, this one adds 2, and the earlier bit
  // is kept.
  EXPECT_EQ(plug->HostExtensionFlags(), 3);
}

TEST_F(Wrapper, NamesNeverOverrunTheirFields)
{
  Make();
  // A host-set program name longer than the standard's 24 bytes comes back cut to fit.
  std::string longName(300, 'n');
  Dispatch(effSetProgramName, 0, 0, &longName[0]);
  EXPECT_EQ(std::string(plug->PresetName(0)).size(), size_t(PresetSlot::kNameSize - 1));
  char buf[64];
  for (int32_t opcode : {effGetProgramName, effGetProgramNameIndexed})
  {
    // The buffer is filled with a marker so that both limits show: the text must end after 23
    // characters plus its terminator, and the bytes from 24 on must still hold the marker.
    std::memset(buf, '#', sizeof buf);
    Dispatch(opcode, 0, 0, buf);
    EXPECT_EQ(std::strlen(buf), size_t(kVstMaxProgNameLen - 1)) << opcode;
    for (size_t i = kVstMaxProgNameLen; i < sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << opcode;
  }
  struct Field { int32_t opcode; const char* text; size_t size; };
  const Field fields[] = {{effGetEffectName, "Test Plug", kVstMaxEffectNameLen},
                          {effGetVendorString, "Test Maker", kVstMaxVendorStrLen},
                          {effGetProductString, "Test Product", kVstMaxProductStrLen}};
  for (const Field& f : fields)
  {
    char text[128];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(Dispatch(f.opcode, 0, 0, text), 1);
    EXPECT_STREQ(text, f.text);
    EXPECT_EQ(Dispatch(f.opcode, 0, 0, nullptr), 0);
  }
  // There is one program, so index 5 does not exist. The buffer still holds the long name from the
  // loop above, so the empty string proves that it was cleared.
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 5, 0, buf), 0);
  EXPECT_STREQ(buf, "");
  MidiKeyName key;
  // Only the key number is meaningful on entry. Although the answer is 0, the name field must have
  // been emptied, or a host reading it would see the filler.
  std::memset(&key, '#', sizeof key);
  key.thisKeyNumber = 60;
  EXPECT_EQ(Dispatch(effGetMidiKeyName, 0, 0, &key), 0);
  EXPECT_STREQ(key.keyName, "");
}

TEST_F(Wrapper, ProgramsSelectAndRename)
{
  PlugOptions o;
  o.presets = 2;
  Make(o);
  // Fills the first of the two slots. The second stays without a state of its own until it is
  // first selected.
  plug->StoreDefaultPresets("first", 1);
  VSTSetParameter(effect, 0, 1.0f);            // 12 dB in program 0
  Dispatch(effSetProgram, 0, 1);               // program 0 keeps 12; program 1 is made from it
  EXPECT_EQ(Dispatch(effGetProgram), 1);
  // Puts -12 dB into program 1. Returning to program 0 must then show 12.0, which proves that the
  // two programs keep separate values and that leaving a program saves its live ones.
  VSTSetParameter(effect, 0, 0.0f);
  Dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(Dispatch(effGetProgram), 0);
  EXPECT_EQ(Display(0), "12.0");
  Dispatch(effSetProgram, 0, intptr_t(1) << 32); // not an index: nothing changes
  EXPECT_EQ(Dispatch(effGetProgram), 0);
  Dispatch(effSetProgramName, 0, 0, const_cast<char*>("renamed"));
  char name[32];
  Dispatch(effGetProgramName, 0, 0, name);
  EXPECT_STREQ(name, "renamed");
}

TEST_F(Wrapper, EditorOpcodes)
{
  Make();
  // A recognisable pointer value that is only compared. It must still be there after the call,
  // because without an editor there is no rectangle to hand out.
  ERect* rect = reinterpret_cast<ERect*>(0x1);
  EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(rect, reinterpret_cast<ERect*>(0x1)); // untouched without an editor
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 0);
  EXPECT_EQ(Dispatch(effEditClose), 0);

  AttachEditor();
  EXPECT_EQ(effect->flags & effFlagsHasEditor, effFlagsHasEditor);
  EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
  // The host receives a pointer to the plug-in's own rectangle rather than a copy, so it stays
  // valid only as long as the plug-in does. Bottom and right equal height and width because the
  // origin is 0, 0.
  ASSERT_EQ(rect, &plug->EditorRect());
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 660);
  EXPECT_EQ(rect->right, 456);
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 1);
  EXPECT_EQ(Dispatch(effEditClose), 1);
  EXPECT_EQ(log.opened, 1);
  EXPECT_EQ(log.closed, 1);

  plug->EditorResized(456, 660);
  ASSERT_EQ(host.Count(audioMasterSizeWindow), 1);
  // Width travels in the index argument and height in the value argument, so swapping them would
  // turn 456 by 660 on its side.
  EXPECT_EQ(host.calls.back().index, 456);
  EXPECT_EQ(host.calls.back().value, 660);
}

TEST_F(Wrapper, EditorThatCannotOpenReportsFailure)
{
  Make();
  AttachEditor(false);
  // The null handle from OpenView must reach the host as 0; otherwise it would believe a view
  // exists.
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 0);
}

TEST_F(Wrapper, SpeakerArrangements)
{
  Make();
  VstSpeakerArrangement in, out;
  std::memset(&in, 0, sizeof in);
  std::memset(&out, 0, sizeof out);
  in.numChannels = 2;
  out.numChannels = 2;
  // The input arrangement is passed as an address in the value argument and the output arrangement
  // in ptr. Two channels leave pins 0 and 1 connected and disconnect the side chain.
  EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, intptr_t(&in), &out), 1);
  EXPECT_TRUE(plug->InputIsConnected(0));
  EXPECT_TRUE(plug->InputIsConnected(1));
  EXPECT_FALSE(plug->InputIsConnected(2));
  EXPECT_FALSE(plug->InputIsConnected(3));
  EXPECT_TRUE(plug->OutputIsConnected(1));

  // A negative count, one more than the four input pins, and a huge one. After a refusal the
  // connections from the accepted call must still stand, so pin 1 stays on and pin 2 off.
  const int32_t refused[] = {-1, 5, 1 << 30};
  for (int32_t n : refused)
  {
    in.numChannels = n;
    EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, intptr_t(&in), nullptr), 0) << n;
    EXPECT_TRUE(plug->InputIsConnected(1)) << n;
    EXPECT_FALSE(plug->InputIsConnected(2)) << n;
  }
  in.numChannels = 4;
  out.numChannels = 3;
  // Four inputs would be fine, but three outputs exceed the two available. Both counts have to be
  // checked before either is applied, and pin 2 still being off shows that the inputs were not
  // touched.
  EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, intptr_t(&in), &out), 0); // nothing half-applied
  EXPECT_FALSE(plug->InputIsConnected(2));
  EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, intptr_t(&in), nullptr), 1);
  EXPECT_TRUE(plug->InputIsConnected(3));
  // The stored arrangements stay as they were.
  EXPECT_EQ(plug->InputArrangement().numChannels, 4);
}

TEST_F(Wrapper, EventsFromTheHostInListOrder)
{
  Make();
  VstMidiSysexEvent sysex;
  std::memset(&sysex, 0, sizeof sysex);
  sysex.type = kVstSysExType;
  sysex.byteSize = sizeof sysex;
  sysex.deltaFrames = 3;
  char dump[] = {char(0xF0), 0x7E, char(0xF7)};
  sysex.dumpBytes = 3;
  sysex.sysexDump = dump;
  VstMidiEvent midi;
  std::memset(&midi, 0, sizeof midi);
  midi.type = kVstMidiType;
  midi.byteSize = sizeof midi;
  midi.deltaFrames = 7;
  midi.midiData[0] = char(0x91);
  midi.midiData[1] = 60;
  midi.midiData[2] = 100;
  VstEvent other;
  std::memset(&other, 0, sizeof other);
  other.type = 99;

  // Repeats the head of VstEvents with room for four pointers, since the standard's structure
  // declares a shorter array that is extended in practice. The field order must match, because the
  // wrapper reads this memory as a VstEvents.
  struct
  {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[4];
  } list = {4, 0, {reinterpret_cast<VstEvent*>(&sysex), nullptr, &other, reinterpret_cast<VstEvent*>(&midi)}};
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &list), 1);
  // The null entry and the unknown type are skipped without ending the walk, and the sysex stays
  // ahead of the MIDI message as in the list.
  const std::vector<std::string> expected = {"sysex 3 3 F0", "midi 7 91 60 100"};
  EXPECT_EQ(log.events, expected);

  // A count of zero or below is an accepted list with nothing in it and answers 1. A null list
  // answers 0. The log size below confirms that neither delivered anything.
  list.numEvents = 0;
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &list), 1);
  list.numEvents = -5;
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &list), 1);
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, nullptr), 0);
  EXPECT_EQ(log.events.size(), 2u);
}

TEST_F(Wrapper, EventsToTheHost)
{
  Make();
  TimedMidiMessage note;
  note.MakeNoteOn(64, 90, 12, 2);
  EXPECT_TRUE(plug->SendMidiToHost(&note));
  ASSERT_EQ(host.midiSent.size(), 1u);
  const VstMidiEvent& m = host.midiSent[0];
  EXPECT_EQ(m.type, kVstMidiType);
  EXPECT_EQ(m.byteSize, 32);
  EXPECT_EQ(m.deltaFrames, 12);
  // The status byte joins the note-on code 0x90 with the zero-based channel 2. It is compared as
  // unsigned because midiData holds plain char, which may be negative for values from 0x80 up.
  EXPECT_EQ(uint8_t(m.midiData[0]), 0x92);
  EXPECT_EQ(m.midiData[1], 64);
  EXPECT_EQ(m.midiData[2], 90);
  EXPECT_EQ(m.midiData[3], 0);
  EXPECT_EQ(m.noteLength, 0);

  const uint8_t bytes[] = {0xF0, 0x01, 0xF7};
  TimedSysexMessage sx;
  sx.mOffset = 5;
  sx.mSize = 3;
  sx.mData = bytes;
  EXPECT_TRUE(plug->SendSysexToHost(&sx));
  ASSERT_EQ(host.sysexSent.size(), 1u);
  // This is the size of the event record with 64-bit pointers, not of the dump; the three data
  // bytes are counted in dumpBytes.
  EXPECT_EQ(host.sysexSent[0].byteSize, 48);
  EXPECT_EQ(host.sysexSent[0].dumpBytes, 3);
  EXPECT_EQ(host.sysexSent[0].deltaFrames, 5);
  // Since the host gets the caller's pointer, the bytes must stay alive and unchanged until the
  // host has finished with them.
  EXPECT_EQ(host.sysexSent[0].sysexDump, reinterpret_cast<const char*>(bytes)); // not copied

  host.eventsAnswer = 0;
  // The send result follows the host's answer, so a caller can tell that an event was not taken.
  EXPECT_FALSE(plug->SendMidiToHost(&note));
  EXPECT_FALSE(plug->SendSysexToHost(&sx));
}

TEST_F(Wrapper, HostTimeQueries)
{
  Make();
  // Refers to the record that the callback hands out, so the assignments below change what the
  // next query sees.
  VstTimeInfo& t = host.time;
  t.samplePos = 1000.5;
  t.tempo = 128.0;
  t.ppqPos = 4.0;
  t.barStartPos = 3.0;
  t.cycleStartPos = 0.0;
  t.cycleEndPos = 16.0;
  t.timeSigNumerator = 7;
  t.timeSigDenominator = 8;

  t.flags = kVstTransportPlaying; // none of the asked flags: no information at all
  HostTimeInfo info;
  EXPECT_FALSE(plug->ReadHostTime(&info));
  EXPECT_EQ(info.mSamplePos, -1.0);
  EXPECT_FALSE(info.mTransportIsRunning);

  t.flags = kVstTransportPlaying | kVstTransportCycleActive | kVstTempoValid | kVstTimeSigValid;
  // A fresh record is used because fields without a valid flag are left as they are. The -1
  // positions below are its defaults; reusing an old record would mix in earlier answers.
  info = HostTimeInfo();
  EXPECT_TRUE(plug->ReadHostTime(&info));
  EXPECT_EQ(info.mSamplePos, 1000.5);
  EXPECT_EQ(info.mTempo, 128.0);
  EXPECT_EQ(info.mPPQPos, -1.0); // not flagged valid
  EXPECT_EQ(info.mLastBarPos, -1.0);
  EXPECT_EQ(info.mNumerator, 7);
  EXPECT_EQ(info.mDenominator, 8);
  EXPECT_TRUE(info.mTransportIsRunning);
  EXPECT_TRUE(info.mTransportLoopEnabled);
  // The mask of what the wrapper asked for: the five validity bits that the next step sets, 0x200
  // + 0x400 + 0x800 + 0x1000 + 0x2000. The transport bits are read from the answer without being
  // asked for.
  EXPECT_EQ(host.calls.back().value, 0x3E00);

  t.flags = kVstPpqPosValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid | kVstTempoValid;
  t.tempo = 0.0;
  t.timeSigNumerator = 0;
  info = HostTimeInfo();
  EXPECT_TRUE(plug->ReadHostTime(&info));
  EXPECT_EQ(info.mTempo, 120.0); // tempo 0 is not taken here ...
  EXPECT_EQ(info.mNumerator, 4); // ... nor a zero time signature
  EXPECT_EQ(info.mPPQPos, 4.0);
  EXPECT_EQ(info.mLastBarPos, 3.0);
  EXPECT_EQ(info.mCycleEnd, 16.0);
  EXPECT_FALSE(info.mTransportIsRunning);
  EXPECT_EQ(plug->HostTempo(), 0.0); // ... but the plain tempo query accepts 0
  int num = -1, den = -1;
  plug->HostTimeSignature(&num, &den);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(den, 8);

  struct Pos { double samplePos; int rounded; };
  // Rounds to the nearest sample with halves going up, turns a negative position into 0 and stops
  // at the largest int: 1e12 samples would not fit in 32 bits.
  const Pos positions[] = {{1000.5, 1001}, {1000.49, 1000}, {-3.0, 0}, {0.0, 0}, {1e12, 2147483647}};
  for (const Pos& p : positions)
  {
    t.samplePos = p.samplePos;
    EXPECT_EQ(plug->HostSamplePosition(), p.rounded) << p.samplePos;
  }

  // With no time record the single queries fall back to 0 instead of following a null pointer, and
  // the time signature overwrites both outputs, so the earlier 0 and 8 do not linger.
  host.giveTime = false;
  EXPECT_EQ(plug->HostSamplePosition(), 0);
  EXPECT_EQ(plug->HostTempo(), 0.0);
  plug->HostTimeSignature(&num, &den);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(den, 0);
  EXPECT_FALSE(plug->ReadHostTime(&info));

  host.processLevel = kVstProcessLevelOffline;
  EXPECT_TRUE(plug->HostRendersOffline());
  host.processLevel = kVstProcessLevelRealtime;
  EXPECT_FALSE(plug->HostRendersOffline());
}

TEST_F(Wrapper, ParameterEditsReachTheHost)
{
  Make();
  plug->BeginParamEdit(2);
  plug->ReportParamChange(2, 0.3);
  plug->EndParamEdit(2);
  plug->ReportProgramChange();
  // Exactly one host call per report, and nothing extra in between. The fatal check also protects
  // the indexing below.
  ASSERT_EQ(host.calls.size(), 4u);
  EXPECT_EQ(host.calls[0].opcode, audioMasterBeginEdit);
  EXPECT_EQ(host.calls[0].index, 2);
  EXPECT_EQ(host.calls[1].opcode, audioMasterAutomate);
  EXPECT_EQ(host.calls[1].opt, 0.3f);
  EXPECT_EQ(host.calls[2].opcode, audioMasterEndEdit);
  EXPECT_EQ(host.calls[3].opcode, audioMasterUpdateDisplay);

  plug->SetLatencySamples(100);
  EXPECT_EQ(effect->initialDelay, 100);
  EXPECT_EQ(plug->GetLatency(), 100);
  // The latency is written to the effect record, but the host is not notified of an I/O change by
  // this call.
  EXPECT_EQ(host.Count(audioMasterIOChanged), 0);
}

TEST_F(Wrapper, ProcessCallbacks)
{
  Make();
  float inL[8], inR[8], scL[8], scR[8], outL[8], outR[8];
  for (int i = 0; i < 8; ++i)
  {
    inL[i] = float(i);
    inR[i] = -float(i);
    // The side chain carries a constant that must not show up in the outputs, and the outputs
    // start at 0.25 so that adding can be told from replacing. Accumulating gives 0.25 + i on the
    // left; replacing gives i.
    scL[i] = scR[i] = 9.0f;
    outL[i] = outR[i] = 0.25f;
  }
  float* ins[4] = {inL, inR, scL, scR};
  float* outs[2] = {outL, outR};
  effect->process(effect, ins, outs, 8); // accumulating: the base block copies inputs 0 and 1
  for (int i = 0; i < 8; ++i)
  {
    EXPECT_EQ(outL[i], 0.25f + float(i));
    EXPECT_EQ(outR[i], 0.25f - float(i));
  }
  effect->processReplacing(effect, ins, outs, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(outL[i], float(i));

  double dL[8], dR[8], dS[8], oL[8], oR[8];
  for (int i = 0; i < 8; ++i) dL[i] = 0.5 * i, dR[i] = 1.0, dS[i] = 7.0, oL[i] = oR[i] = 0.0;
  double* dins[4] = {dL, dR, dS, dS};
  double* douts[2] = {oL, oR};
  effect->processDoubleReplacing(effect, dins, douts, 8);
  for (int i = 0; i < 8; ++i)
  {
    EXPECT_EQ(oL[i], 0.5 * i);
    EXPECT_EQ(oR[i], 1.0);
  }
  // Refused without a crash: no frames, and null arrays.
  effect->processReplacing(effect, ins, outs, 0);
  effect->processReplacing(effect, nullptr, outs, 8);
  effect->processDoubleReplacing(effect, dins, nullptr, 8);
  EXPECT_EQ(host.Count(audioMasterWantMidi), 0);

  PlugOptions midi;
  midi.midi = true;
  // The previous instance must be closed before Make overwrites the pointers to it.
  Dispatch(effClose);
  Make(midi);
  effect->processReplacing(effect, ins, outs, 8);
  effect->processDoubleReplacing(effect, dins, douts, 8);
  // The request is made once per process call, in float and double alike: two blocks give two
  // requests. The plug-in without MIDI made none.
  EXPECT_EQ(host.Count(audioMasterWantMidi), 2);
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
}

TEST_F(Wrapper, ChunksThroughTheDispatcher)
{
  Make();
  void* data = nullptr;
  // Index 1 asks for the current program and 0 for the whole bank. The program is 8 header bytes
  // plus four parameters as doubles, 40 bytes in total. The opcodes answer even though the default
  // options leave the chunk flag off.
  intptr_t size = Dispatch(effGetChunk, 1, 0, &data);
  ASSERT_EQ(size, 8 + 4 * 8);
  // Copied at once, because the bytes belong to the plug-in and a later chunk request may replace
  // them.
  std::string program(static_cast<char*>(data), size_t(size));
  // The bank: header, then the one slot: name length, "empty", not initialised.
  EXPECT_EQ(Dispatch(effGetChunk, 0, 0, &data), 8 + 4 + 5 + 1);
  EXPECT_EQ(Dispatch(effGetChunk, 0, 0, nullptr), 0);

  VSTSetParameter(effect, 0, 1.0f);
  EXPECT_EQ(Dispatch(effSetChunk, 1, intptr_t(program.size()), &program[0]), 1);
  EXPECT_EQ(Display(0), "0.0");
  // A short chunk and hostile sizes are refused.
  EXPECT_EQ(Dispatch(effSetChunk, 1, 12, &program[0]), 0);
  EXPECT_EQ(Dispatch(effSetChunk, 1, -1, &program[0]), 0);
  EXPECT_EQ(Dispatch(effSetChunk, 1, intptr_t(1) << 40, &program[0]), 0);
  EXPECT_EQ(Dispatch(effSetChunk, 1, 8, nullptr), 0);
}

TEST_F(Wrapper, RefusedChunksLeaveTheCurrentProgramAlone)
{
  Make();
  plug->StoreDefaultPresets("first", 1);
  void* data = nullptr;
  const intptr_t size = Dispatch(effGetChunk, 1, 0, &data);
  ASSERT_GT(size, 8);
  const std::string program(static_cast<char*>(data), size_t(size));
  // A snapshot of the stored slot, taken separately from the live parameters, so the loop can show
  // that a refused chunk changes neither.
  const std::string slotBefore(reinterpret_cast<const char*>(plug->GetPreset(0)->mChunk.Data()),
                               size_t(plug->GetPreset(0)->mChunk.Size()));

  // The parameters move away from the stored program (the host saves through them).
  VSTSetParameter(effect, 0, 1.0f);
  struct Case { const char* what; int32_t index; std::string bytes; };
  // Lengths are chosen around the layout: 20 bytes hold the header and one and a half of four
  // values, 8 just the header, and 6 end in the middle of the version. The last case starts after
  // the header and has 12 of the 32 state bytes.
  const Case cases[] = {
      {"short program chunk", 1, program.substr(0, 20)},
      {"header only", 1, program.substr(0, 8)},
      {"magic without a version", 1, program.substr(0, 6)},
      {"bank index without a header, short", 0, program.substr(8, 12)},
  };
  for (const Case& c : cases)
  {
    std::string bytes = c.bytes;
    EXPECT_EQ(Dispatch(effSetChunk, c.index, intptr_t(bytes.size()), &bytes[0]), 0) << c.what;
    // The live value must stay at 12 dB, away from the stored 0 dB. A loader that applied the
    // first value before noticing the short length would show 0.0 here.
    EXPECT_EQ(Display(0), "12.0") << c.what;
    const StateChunk& slot = plug->GetPreset(0)->mChunk;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.Data()), size_t(slot.Size())), slotBefore) << c.what;
    EXPECT_STREQ(plug->PresetName(0), "first") << c.what;
  }

  // A good program chunk is applied and becomes the current program's state.
  std::string good = program;
  EXPECT_EQ(Dispatch(effSetChunk, 1, intptr_t(good.size()), &good[0]), 1);
  EXPECT_EQ(Display(0), "0.0");
  // The slot keeps the state without its header: 40 - 8 = 32 bytes.
  EXPECT_EQ(plug->GetPreset(0)->mChunk.Size(), int(size) - 8);
}

TEST_F(Wrapper, BankIndexReadsTheBlobOnlyBehindACurrentHeader)
{
  // Index 0 takes the presets blob only when the header's version is at least 0x10000;
  // without the header, or with an older version, the bytes are one program's state and
  // the current program is rewritten from it.
  Make();
  plug->StoreDefaultPresets("first", 1);
  void* data = nullptr;
  const intptr_t stateSize = Dispatch(effGetChunk, 1, 0, &data);
  const std::string state = std::string(static_cast<char*>(data), size_t(stateSize)).substr(8); // 0 dB
  const intptr_t bankSize = Dispatch(effGetChunk, 0, 0, &data);
  const std::string bank(static_cast<char*>(data), size_t(bankSize));
  // The length is passed explicitly because the header contains zero bytes, and the one-argument
  // constructor would stop at the first of them. The version is one below the limit of 0x10000, so
  // this tests the boundary itself.
  const std::string oldHeader("\x74\x66\x66\x70\xFF\xFF\x00\x00", 8); // version 0xFFFF

  struct Case { const char* what; std::string bytes; };
  const Case cases[] = {
      {"state without a header", state},
      {"state behind an older header", oldHeader + state},
      {"bank", bank},
  };
  for (const Case& c : cases)
  {
    // The starting point is restored for each case, since the case before it has just loaded 0 dB.
    // Without that a chunk that did nothing would pass too.
    VSTSetParameter(effect, 0, 1.0f); // 12 dB, away from the stored 0 dB
    plug->GetPreset(0)->SetName("first");
    std::string bytes = c.bytes;
    EXPECT_EQ(Dispatch(effSetChunk, 0, intptr_t(bytes.size()), &bytes[0]), 1) << c.what;
    EXPECT_EQ(Display(0), "0.0") << c.what;
    EXPECT_STREQ(plug->PresetName(0), "first") << c.what;
    const StateChunk& slot = plug->GetPreset(0)->mChunk;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.Data()), size_t(slot.Size())), state) << c.what;
  }

  // The bank handed out carries the current values in the current program.
  VSTSetParameter(effect, 0, 1.0f);
  const intptr_t n = Dispatch(effGetChunk, 0, 0, &data);
  ASSERT_EQ(n, bankSize);
  double gain = 0;
  // The first value lies behind the header (8), the name length (4), "first" (5) and the
  // initialised flag (1), at offset 18. That is not aligned for a double, so it is copied out
  // instead of being read through a cast pointer.
  std::memcpy(&gain, static_cast<char*>(data) + 8 + 4 + 5 + 1, sizeof gain);
  EXPECT_EQ(gain, 12.0);
}

TEST_F(Wrapper, UnknownAndUnansweredOpcodes)
{
  Make();
  const int32_t zero[] = {effGetVu, effEditDraw, effEditMouse, effEditKey, effEditTop, effEditSleep,
                          effGetNumProgramCategories, effCopyProgram, effConnectInput, effConnectOutput,
                          effGetCurrentPosition, effGetDestinationBuffer, effOfflineNotify, effOfflinePrepare,
                          effOfflineRun, effProcessVarIo, effSetBlockSizeAndSampleRate, effSetBypass,
                          effGetErrorText, effGetIcon, effSetViewPosition, effGetParameterProperties,
                          effKeysRequired, effEditKeyDown, effEditKeyUp, effSetEditKnobMode,
                          effGetMidiProgramName, effGetCurrentMidiProgram, effGetMidiProgramCategory,
                          effHasMidiProgramsChanged, effBeginSetProgram, effEndSetProgram,
                          effShellGetNextPlugin, effStartProcess, effStopProcess, effSetProcessPrecision,
                          effGetNumMidiInputChannels, 1000, -3};
  // Gives the opcodes a real buffer as ptr, so one that did write to it would not fault before its
  // answer is checked. The list ends with numbers outside the opcode range on both sides.
  char scratch[512] = {};
  for (int32_t op : zero) EXPECT_EQ(Dispatch(op, 0, 0, scratch), 0) << op;
  EXPECT_EQ(Dispatch(effIdentify), 0x4E764566);
  // The index is not checked against the four parameters: 77 is answered like an existing one.
  EXPECT_EQ(Dispatch(effCanBeAutomated, 77), 1);
  EXPECT_EQ(Dispatch(effGetVendorVersion), 10203);
  EXPECT_EQ(Dispatch(effGetVstVersion), 2400);
}

TEST_F(Wrapper, TextsDoNotFollowTheHostLocale)
{
  // A private German locale (decimal comma), built for this test when the locale sources
  // are installed.
  const std::string dir = std::string(VORANDEL_BINARY_DIR) + "/test-locales";
  const std::string cmd = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                          "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE (package locales)";
  // The C library looks in this directory for the locale just built, so nothing has to be
  // installed system-wide. It must be set before setlocale is asked for the German name.
  setenv("LOCPATH", dir.c_str(), 1);
  // Copied into a string because the next setlocale call may overwrite the text behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");

  Make();
  // Under a decimal comma the C conversion functions stop at the point and would read -6 from
  // "-6.5"; the display would likewise show "-6,5". The results are collected here and compared
  // once the old locale is back.
  EXPECT_EQ(Dispatch(effString2Parameter, 0, 0, const_cast<char*>("-6.5")), 1);
  const double typed = plug->GetParam(0)->Value();
  const std::string shown = Display(0);
  char normalized[64] = {};
  Dispatch(effVendorSpecific, 7, 0, normalized, 0.25f);

  std::setlocale(LC_ALL, saved.c_str());
  unsetenv("LOCPATH");
  EXPECT_EQ(typed, -6.5);
  EXPECT_EQ(shown, "-6.5");
  EXPECT_STREQ(normalized, "-6.0");
}

TEST_F(Wrapper, HostBlocksLongerThanTheBlockSizeRunInPieces)
{
  Make();
  ASSERT_EQ(Dispatch(effSetBlockSize, 0, 256), 0);
  const int n = 1000; // almost four pieces
  // The outputs have 16 extra frames filled with 7 so that a write past the host's block shows.
  // The side chain's constant 5 would likewise be noticed if it reached an output.
  std::vector<float> in0(n), in1(n), sc(n, 5.0f), out0(n + 16, 7.0f), out1(n + 16, 7.0f);
  std::vector<double> din0(n), din1(n), dsc(n, 5.0), dout0(n + 16, 7.0), dout1(n + 16, 7.0);
  for (int i = 0; i < n; ++i)
  {
    in0[i] = float(i);
    in1[i] = -float(i);
    din0[i] = 0.5 * i;
    din1[i] = -0.5 * i;
  }
  float* ins[4] = {in0.data(), in1.data(), sc.data(), sc.data()};
  float* outs[2] = {out0.data(), out1.data()};
  effect->processReplacing(effect, ins, outs, n);
  double* dins[4] = {din0.data(), din1.data(), dsc.data(), dsc.data()};
  double* douts[2] = {dout0.data(), dout1.data()};
  effect->processDoubleReplacing(effect, dins, douts, n);
  for (int i = 0; i < n; ++i)
  {
    // The ramp gives the frames distinct values, so a wrong offset between pieces is visible. With
    // pieces of 256 frames, 1000 splits into three full ones and 232 more, and frame 256 must hold
    // 256, not the 0 of a restarted input.
    ASSERT_EQ(out0[i], in0[i]) << i;
    ASSERT_EQ(out1[i], in1[i]) << i;
    ASSERT_EQ(dout0[i], din0[i]) << i;
    ASSERT_EQ(dout1[i], din1[i]) << i;
  }
  for (int i = n; i < n + 16; ++i) // nothing written past the host's block
  {
    ASSERT_EQ(out0[i], 7.0f);
    ASSERT_EQ(dout1[i], 7.0);
  }
  effect->process(effect, ins, outs, n);
  // The outputs still hold the replaced copy of the input, so accumulating once more must double
  // it. A piece added twice or skipped would break this from its first non-zero frame.
  for (int i = 0; i < n; ++i) ASSERT_EQ(out0[i], 2.0f * in0[i]) << i;
}
