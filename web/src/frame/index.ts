export { ShellAnswersPanel } from './shell-answers-panel';
export * from './chords/chord';
export {
  ChordContext,
  ChordProvider,
  useChord,
  useChordRegistry,
  type ChordRegistry,
} from './chords/chord-provider';
export { KeyboardCheatsheet } from './chords/keyboard-cheatsheet';
export * from './chords/cli-mirror';
export * from './chords/operator-actions';
export { SURFACE_CHORDS, SurfaceChords, CliMirrorChord } from './chords/surface-chords';
export * from './palette/palette-commands';
export * from './palette/palette-frecency';
export { CommandPalette, usePaletteKey, type CommandPaletteProps } from './palette/command-palette';
export * from './shell/frame-model';
export { useIsNarrowViewport, useSettingsShortcut } from './shell/frame-hooks';
export { AppShell, type AppShellProps, type BottomDockConfig } from './shell/app-shell';
export { Titlebar, type TitlebarProps } from './shell/titlebar';
export { TitlebarIconButton } from './shell/titlebar-icon-button';
export { WindowControls } from './shell/window-controls';
export { ActivityBar } from './shell/activity-bar';
export { StatusBar } from './shell/status-bar';
export { BottomDock } from './shell/bottom-dock';
export { Breadcrumb } from './shell/breadcrumb';
export { SimpleDropdown, SimpleDropdownItem } from './shell/simple-dropdown';
export { AnnouncementBar } from './shell/announcement-bar';
