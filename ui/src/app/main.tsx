import { render } from 'preact';
import { keepFocusAboveStickyActions } from '../common/focus_in_view';
import { App } from './app';
import './style.css';

document.addEventListener('focusin', keepFocusAboveStickyActions);
render(<App />, document.getElementById('app')!);
