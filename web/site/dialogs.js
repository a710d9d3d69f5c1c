// The page's dialogs: yes-or-no questions.
import { $ } from './game.js';

// Shows a modal dialog with focus on first; resolves with the value of the button chosen, or null
// when the dialog is cancelled (Escape).
function showDialog(dialog, first) {
  return new Promise((resolve) => {
    const done = (value) => {
      dialog.removeEventListener('click', onClick);
      dialog.removeEventListener('cancel', onCancel);
      dialog.close();
      resolve(value);
    };
    const onClick = (event) => {
      const button = event.target.closest('button');
      if (button) done(button.value);
    };
    const onCancel = (event) => {
      event.preventDefault();
      done(null);
    };
    dialog.addEventListener('click', onClick);
    dialog.addEventListener('cancel', onCancel);
    dialog.showModal();
    first.focus();
  });
}

// Asks a yes-or-no question in a dialog; resolves with true for yes.
export function confirmDialog(text, yes) {
  const dialog = $('confirm');
  $('confirm-text').textContent = text;
  $('confirm-yes').textContent = yes;
  return showDialog(dialog, $('confirm-no')).then((value) => value === 'yes');
}
