// The editor builder: makes controls in one house style (a knob with its title above and
// an editable value caption on a text-field bitmap below, a meter with a label, radio
// buttons with a title and a label per button, the version text, the logo, the plug-in's
// name and the help button), laying each out from its bitmaps' sizes. Controls are filed
// in lists; AttachAll hands them to the editor in list order (bitmaps, widgets, texts,
// extras), which is the drawing order and so the control indices after the background.
//
// Threads: the builders run inside the plug-in's constructor. PushParamToEditor runs
// wherever a parameter change runs, with the plug-in mutex held, and takes no lock.
// Ownership: the lists hold pointers only; once attached the editor owns the controls and
// the builder's destructor frees nothing but its lists.
#pragma once

#include "editor/IGraphics.h"
#include "graphs/GraphAxis.h"
#include "platform/base/WDL_PtrList.h"

class ICaptionControl;
class IBitmapControl;
class IBitmapControlAnim2;
class IControl;
class IHelpButtonControl;
class IKnobMultiControl;
class IPlugBase;
class IRadioButtonsControlExt;
class GraphControl10;
class VuMeterControl;

// The value captions' colour.
extern const IColor CaptionTextColor;

// The graph's label tables (value text, label text): the frequency axis from 20 Hz to 20 kHz,
// and the plug-in's dB axis from -120 to 0 dB. Empty labels keep their positions' lines.
constexpr int kFrequencyAxisLabelCount = 10;
constexpr int kDecibelAxisLabelCount = 7;
extern const AxisLabelText FrequencyAxisLabels[kFrequencyAxisLabelCount];
extern const AxisLabelText DecibelAxisLabels[kDecibelAxisLabelCount];

class GUIHelper9
{
public:
  // Placement 1 of the logo, the name, the help button and the version text puts them
  // along the editor's bottom edge (the plug-in's layout); each builder says what the others
  // do.
  static constexpr int kPlacementBottom = 1;
  // Title sizes: 0 large (20 px), 1 small (13 px), 2 smaller (11 px), 3 huge (24 px).
  enum TitleKind
  {
    kTitleLarge = 0,
    kTitleSmall = 1,
    kTitleSmaller = 2,
    kTitleHuge = 3
  };

  GUIHelper9();
  virtual ~GUIHelper9();
  GUIHelper9(const GUIHelper9&) = delete;
  GUIHelper9& operator=(const GUIHelper9&) = delete;

  // ---- the builders the plug-in calls ---------------------------------------------------
  // A vertical knob (gearing x 4) with a centred title above it, the text-field bitmap
  // below it and an editable caption of the value and unit on the text field. The shadow
  // and diffuse images are accepted and not used.
  IKnobMultiControl* CreateKnobWithCaption(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames,
                                           double gearing, int x, int y, int paramIdx, const char* title, int shadowId,
                                           const char* shadowFile, int diffuseId, const char* diffuseFile,
                                           int textFieldId, const char* textFieldFile, int titleKind, bool makeCaption,
                                           ICaptionControl** outCaption, int captionDy, bool secondTextField);
  // The meter with its label on a zero-height rectangle on the row below it.
  VuMeterControl* CreateVuMeter(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames, int x,
                                int y, int paramIdx, const char* label, bool labelLeft, bool decay, bool informHost);
  // Radio buttons over span pixels from (x, y), their title above and a label per button.
  IRadioButtonsControlExt* CreateRadioButtons(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                              int frames, double titleOffset, int x, int y, int count, int span,
                                              int paramIdx, bool horizontal, const char* title, int diffuseId,
                                              const char* diffuseFile, int labelAlign, int titleAlign,
                                              const char* const* labels, int labelCount);
  // "v" and the version: placement 1 centred at the bottom, 2 bottom left, 3 bottom right
  // for a 12-pixel font, any other at the top left.
  void CreateVersionText(IPlugBase* plug, IGraphics* graphics, const char* version, int placement);
  // The shadow overlay: adds nothing.
  void CreateShadows(IPlugBase* plug, IGraphics* graphics, int id, const char* file);
  // 31 frames at half a cycle a second, forwards and back, eased; ignores the mouse.
  // Placement 1 bottom right, 0 top right, any other top left.
  IBitmapControlAnim2* CreateLogoAnimation(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                           int placement);
  // Mouse-transparent. Placement 1 bottom left, 0 top left (5, 6), any other at (0, 0).
  IBitmapControl* CreatePluginName(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int placement);
  // Opens the manual of that file name in the bundle's resource folder (nothing when the
  // folder is not found). Placement 1 bottom right beside the logo, any other at (0, 0).
  // spareId is not used.
  IHelpButtonControl* CreateHelpButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int spareId,
                                       const char* manualPath, int placement);
  // Every control built, to the editor: bitmaps, widgets, texts, then extras; the layer
  // lists never. The lists are empty afterwards.
  void AttachAll(IGraphics* graphics);
  // The plain value of the parameter to every control bound to it, when there is an editor.
  static void PushParamToEditor(IPlugBase* plug, int paramIdx);
  // Defines the parameter (an int 0..1 named name) and makes the graph at (x, y) of the
  // graph bitmap's size, which is never drawn unless useAsBackground; outBitmap, when given,
  // receives the bitmap. The shadow image is accepted and not used.
  GraphControl10* CreateGraph(IPlugBase* plug, IGraphics* graphics, int paramIdx, const char* name, int id,
                              const char* file, int frames, int x, int y, int curveCount, int pointCount,
                              int shadowId, const char* shadowFile, FramedBitmap* outBitmap, bool useAsBackground);
  // The graph's x scale to the analysed frequencies of a bufferSize frame at the rate
  // (logarithmic unless the curves come already warped), and a new logarithmic frequency axis
  // without the labels above the top. Not-finite or non-positive rates keep the axis. Runs in
  // the plug-in's reset, mutex held; takes no lock.
  static void UpdateFrequencyAxis(GraphControl10* graph, int bufferSize, bool alreadyWarped, double sampleRate);

  void AddWidget(IControl* control) { mWidgetList.Add(control); }
  void AddExtraControl(IControl* control) { mExtraList.Add(control); }

  // ---- the parts the builders are made of -----------------------------------------------
  void CreateKnobWithCaptionDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y,
                                  int paramIdx, const char* title, int textFieldId, const char* textFieldFile,
                                  int titleKind, bool makeCaption, ICaptionControl** outCaption, int captionDy,
                                  bool secondTextField);
  // A mouse-transparent title over a bitmap; offset (pixels above y, negative) is scaled
  // by the kind with the size.
  IControl* CreateTitle(IPlugBase* plug, IGraphics* graphics, FramedBitmap* bitmap, const char* text, int x,
                        double offset, int y, int alignment, int titleKind);
  void CreateTextFieldBitmap(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x, int y,
                             FramedBitmap* knob, bool secondCopy, FramedBitmap* outBitmap);
  void CreateTextFieldBitmapAt(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x, int y,
                               FramedBitmap* knob, int frames, FramedBitmap* outBitmap);
  // The caption style (to outStyle when asked, and then the caption only with makeIt).
  ICaptionControl* MakeEditableCaption(IPlugBase* plug, FramedBitmap* knob, int x, int y, int paramIdx, bool makeIt,
                                       IText* outStyle, FramedBitmap* textField);
  ICaptionControl* CreateEditableCaption(IPlugBase* plug, FramedBitmap* knob, IText* style, int x, int y, int paramIdx,
                                         FramedBitmap* textField);
  IControl* CreateButtonLabel(IPlugBase* plug, IGraphics* graphics, FramedBitmap* bitmap, IText* style,
                              const char* text, int x, int y, int alignment);
  // A text on a zero-height rectangle 12 pixels wide around x.
  IControl* AddTextAt(IPlugBase* plug, IText* style, const char* text, int x, int y);
  // The graph with the bundle's "font.ttf", filed among the widgets; background (not owned)
  // is shown behind the curves when given.
  GraphControl10* MakeGraphControl(IPlugBase* plug, IGraphics* graphics, int paramIdx, int x, int y, int w, int h,
                                   int curveCount, int pointCount, LICE_IBitmap* background);

  // ---- for tests and the builders added later ---------------------------------------------
  const WDL_PtrList<IControl>& BitmapList() const { return mBitmapList; }
  const WDL_PtrList<IControl>& WidgetList() const { return mWidgetList; }
  const WDL_PtrList<IControl>& TextList() const { return mTextList; }
  const WDL_PtrList<IControl>& ExtraList() const { return mExtraList; }

protected:
  // The builders' house text style: "Tahoma", bold, stock entry colours.
  static IText HouseStyle(int size, const IColor& colour, int alignment, int style = IText::kStyleBold);
  // The text's width in pixels in that style.
  static int MeasuredWidth(IGraphics* graphics, IText* style, const char* text);

  IColor mTitleColor{255, 110, 110, 110};
  IColor mRadioLabelColor{255, 100, 100, 161};
  IColor mVersionColor{255, 110, 110, 110};
  IColor mHighlightColor{255, 248, 248, 248};
  WDL_PtrList<IControl> mBitmapList; // text fields, logo, name, help button, plain bitmaps
  WDL_PtrList<IControl> mWidgetList; // knobs, meter, radio buttons, buttons, graph
  WDL_PtrList<IControl> mTextList;   // titles, labels, captions, version text
  WDL_PtrList<IControl> mLayerListA; // bitmap layers; never attached
  WDL_PtrList<IControl> mLayerListB;
  WDL_PtrList<IControl> mExtraList;
};

// Called by the plug-in after its graph set-up; does nothing.
void AfterGraphSetup(IPlugBase* plug, IGraphics* graphics, GUIHelper9* helper);
