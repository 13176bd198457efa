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
class IBitmapControlExt;
class IButtonControl;
class IFileSelectorControl;
class IGUIResizeButtonControl2;
class IRolloverButtonControl;
class IRolloverContainerControl;
class IToggleButtonControl;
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

  // ---- builders offered for other editors (the plug-in calls none) ------------------------
  // A knob as CreateKnobWithCaption, its caption without the text field prompt (stock entry
  // colours, prompt disabled).
  IKnobMultiControl* CreateKnob(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames,
                                double gearing, int x, int y, int paramIdx, const char* title, int textFieldId,
                                const char* textFieldFile, int titleKind, ICaptionControl** outCaption, int captionDy);
  void CreateKnobDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y, int paramIdx,
                       const char* title, int textFieldId, const char* textFieldFile, int titleKind,
                       ICaptionControl** outCaption, int captionDy);
  // CreateKnob with gearing 1, a large title and the caption in place.
  IKnobMultiControl* CreateKnobPlain(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames, int x,
                                     int y, int paramIdx, const char* title, int textFieldId, const char* textFieldFile);
  // The title below the knob (large, centred, its bottom at y + captionDy + 40); the text
  // field and the caption laid out from y - 20.
  IKnobMultiControl* CreateKnobTitleBelow(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames,
                                          double gearing, int x, int y, int paramIdx, const char* title,
                                          int textFieldId, const char* textFieldFile, int captionDy);
  void CreateKnobTitleBelowDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y,
                                 int paramIdx, const char* title, int textFieldId, const char* textFieldFile,
                                 int captionDy);
  // The same with an editable caption.
  IKnobMultiControl* CreateKnobTitleBelowEditable(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                                  int frames, double gearing, int x, int y, int paramIdx,
                                                  const char* title, int textFieldId, const char* textFieldFile,
                                                  int captionDy);
  void CreateKnobTitleBelowEditableDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y,
                                         int paramIdx, const char* title, int textFieldId, const char* textFieldFile,
                                         int captionDy);
  // As CreateKnobWithCaption with the drag direction given.
  IKnobMultiControl* CreateKnobDirectional(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames,
                                           double gearing, int direction, int x, int y, int paramIdx,
                                           const char* title, int textFieldId, const char* textFieldFile,
                                           int titleKind, ICaptionControl** outCaption, int captionDy);
  void CreateKnobDirectionalDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y,
                                  int paramIdx, const char* title, int textFieldId, const char* textFieldFile,
                                  int titleKind, ICaptionControl** outCaption, int captionDy);
  // As CreateKnobWithCaption; the caption only when makeCaption is set.
  IKnobMultiControl* CreateKnobStrictCaption(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                             int frames, double gearing, int x, int y, int paramIdx,
                                             const char* title, int textFieldId, const char* textFieldFile,
                                             int titleKind, bool makeCaption, ICaptionControl** outCaption,
                                             int captionDy);
  void CreateKnobStrictCaptionDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y,
                                    int paramIdx, const char* title, int textFieldId, const char* textFieldFile,
                                    int titleKind, bool makeCaption, ICaptionControl** outCaption, int captionDy);
  // The caption style (stock entry colours) and, into outStyle when given, the caption.
  ICaptionControl* MakeCaption(IPlugBase* plug, FramedBitmap* knob, int x, int y, int paramIdx, IText* outStyle,
                               FramedBitmap* textField);
  // The editable caption style; the caption only when makeIt is set.
  ICaptionControl* MakeEditableCaptionStrict(IPlugBase* plug, FramedBitmap* knob, int x, int y, int paramIdx,
                                             bool makeIt, IText* outStyle, FramedBitmap* textField);
  // As CreateEditableCaption with the prompt left disabled.
  ICaptionControl* CreateCaption(IPlugBase* plug, FramedBitmap* knob, IText* style, int x, int y, int paramIdx,
                                 FramedBitmap* textField);
  // 14-pixel caption-coloured text centred in a 14-pixel band 3 pixels below below.
  IControl* CreateText(IPlugBase* plug, IGraphics* graphics, const char* text, const IRECT* below);
  // A title to the right of a bitmap, centred on one frame's height.
  IControl* CreateSideTitle(IPlugBase* plug, IGraphics* graphics, FramedBitmap* bitmap, const char* text, int x,
                            int y, int titleKind);
  // A left-aligned text as wide as it measures; "Monaco" and stock black unless given.
  IControl* CreateMonoText(IPlugBase* plug, IGraphics* graphics, const char* text, int x, int y, int size,
                           const char* font = nullptr, const IColor* colour = nullptr);
  // A text to the right of a rectangle, centred on its height: 13 pixels for a small title
  // (its gap times 0.65), else 20.
  IControl* CreateTextBeside(IPlugBase* plug, IGraphics* graphics, const IRECT* beside, const char* text,
                             int titleKind);
  // A two-frame toggle one frame high with a centred title above.
  IToggleButtonControl* CreateToggleButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x,
                                           int y, int paramIdx, const char* title, int titleKind);
  // A toggle, or a one-way toggle, with its title above or beside it.
  IControl* CreateSwitchButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x, int y,
                               int paramIdx, const char* title, int titleKind, bool oneWay, bool titleBeside);
  // A button with its title under it (ButtonTitle).
  IButtonControl* CreateButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames, int x,
                               int y, int paramIdx, const char* title, int titleKind);
  // A file selector inside a rollover container (withRollover), or a plain button; the title
  // as CreateButton's.
  IControl* CreateFileButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x, int y,
                             int paramIdx, const char* title, int titleKind, int action, const char* folder,
                             const char* extensions, bool withRollover);
  // A rollover around inner, its title linked to it in the title and highlight colours.
  IRolloverContainerControl* CreateRolloverContainer(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                                     int x, int y, IControl* inner, const char* title, int titleKind);
  IRolloverButtonControl* CreateRolloverButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x,
                                               int y, int paramIdx, const char* title, int titleKind, bool toggles);
  IGUIResizeButtonControl2* CreateResizeButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x,
                                               int y, int width, int height, const char* title, int titleKind);
  // Mouse-transparent; outBitmap, when given, receives the bitmap.
  IBitmapControl* CreateBitmapAt(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames, int x,
                                 int y, FramedBitmap* outBitmap);
  // Placement 1 bottom right, 0 top right, any other top left.
  IBitmapControl* CreateCornerBitmap(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int placement);
  // Centred on one frame of `over` at (x, y): multiply into layer list A, or alpha into B.
  // The layer lists are never attached and the builder deletes nothing: their controls are
  // the caller's to attach or delete.
  IBitmapControl* CreateLayerBitmapA(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                     FramedBitmap* over, int x, int y);
  IBitmapControl* CreateLayerBitmapB(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                     FramedBitmap* over, int x, int y);
  // One frame-set bitmap per rectangle, centred in it, multiplied; into layer list A and out.
  void CreateLayerBitmapExt(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames,
                            const IRECT* rects, int count, WDL_PtrList<IBitmapControlExt>* out);

  // The parameter back to its default, pushed to the editor.
  static void ResetParamToDefault(IPlugBase* plug, int paramIdx);
  // The editor's file prompt; the path chosen (empty when cancelled) to out.
  static void PromptForFileName(IGraphics* graphics, WDL_String* out, int action, const char* extensions);
  // Of the size parameters sizeParams[0..count), when paramIdx is one and it is on: the others
  // back to their defaults and the editor to widths[k] x heights[k]. True when it resized.
  static bool OnResizeParam(IPlugBase* plug, int paramIdx, const int* sizeParams, const int* widths,
                            const int* heights, int count);
  // Detaches the controls (not deleted: whoever holds them owns them again).
  static void HideControls(IGraphics* graphics, IControl* const* controls, int count);
  // The graph grown by the editor's change of size; the change to dx and dy.
  static void PrepareResize(GraphControl10* graph, int oldWidth, int oldHeight, int newWidth, int newHeight, int* dx,
                            int* dy);
  // Adds the control and synchronises every control with its parameter.
  static void AttachAndRedraw(IGraphics* graphics, IControl* control);

  // ---- for tests and the builders added later ---------------------------------------------
  const WDL_PtrList<IControl>& BitmapList() const { return mBitmapList; }
  const WDL_PtrList<IControl>& WidgetList() const { return mWidgetList; }
  const WDL_PtrList<IControl>& TextList() const { return mTextList; }
  const WDL_PtrList<IControl>& ExtraList() const { return mExtraList; }
  const WDL_PtrList<IControl>& LayerListA() const { return mLayerListA; }
  const WDL_PtrList<IControl>& LayerListB() const { return mLayerListB; }

protected:
  // The builders' house text style: "Tahoma", bold, stock entry colours.
  static IText HouseStyle(int size, const IColor& colour, int alignment, int style = IText::kStyleBold);
  // The text's width in pixels in that style.
  static int MeasuredWidth(IGraphics* graphics, IText* style, const char* text);
  // The size and the offset factor of a title kind (20 and 1 for any kind not listed).
  static int TitleSize(int titleKind, double* offsetFactor);
  // Where an image w x h (one frame) goes by placement: 1 bottom right (one row above the
  // edge), 0 top right, any other top left.
  static void CornerPlacement(IGraphics* graphics, int w, int h, int placement, int* x, int* y);
  // A layer bitmap centred on one frame of over, into the list.
  IBitmapControl* LayerBitmap(IPlugBase* plug, IGraphics* graphics, int id, const char* file, FramedBitmap* over, int x,
                              int y, int blendMethod, WDL_PtrList<IControl>* list);
  // The title of a button, left-aligned at x + 3 with its top 1.5 frame heights + 3 below y.
  IControl* ButtonTitle(IPlugBase* plug, IGraphics* graphics, FramedBitmap* bitmap, const char* title, int x, int y,
                        int titleKind);
  // The rollover builders' linked title under a button.
  void LinkTitle(IPlugBase* plug, IGraphics* graphics, IRolloverButtonControl* button, FramedBitmap* bitmap,
                 const char* title, int x, int y, int titleKind);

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
